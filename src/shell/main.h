// The main window: the picture menu (voting, settings, results) and the operator sign-in.
#pragma once

#include "ui/form.h"

class QLineEdit;
class QPushButton;

namespace urna {

class ImageControl;
class Kiosk;

class TIndex : public Form {
    Q_OBJECT

public:
    explicit TIndex(Kiosk& kiosk);

    void InZorviPicClick();
    void InOptionsPicClick();
    void InResultPicClick();
    void InEnterBtnClick();
    // Ends the operator's session: every setup page closes, storing what its close stores; then
    // the settings image is disabled, both sign-in fields emptied and the store's session ended.
    // A close that fails stops it there and the session goes on. Returns whether it ended.
    bool endOperatorSession();

protected:
    void closeRequested() override;

private:
    Kiosk& m_kiosk;
    ImageControl* m_optionsPic = nullptr;
    QLineEdit* m_logEdit = nullptr;
    QLineEdit* m_passEdit = nullptr;
};

}  // namespace urna
