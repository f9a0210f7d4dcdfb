// The main window: the picture menu (voting, settings, results) and the operator sign-in.
#pragma once

#include "ui/main_window.h"

class QLineEdit;
class QPushButton;

namespace urna {

class ImageControl;
class Kiosk;

class TIndex : public MainWindow {
    Q_OBJECT

public:
    explicit TIndex(Kiosk& kiosk);

    void InZorviPicClick();
    void InOptionsPicClick();
    void InResultPicClick();
    void InEnterBtnClick();
    // The settings image is disabled, both sign-in fields emptied and the store's session ended;
    // while the polls are open the results pages close with it.
    bool endOperatorSession() override;

protected:
    void closeRequested() override;

private:
    void closeResultsBeforeTheClose();

    Kiosk& m_kiosk;
    ImageControl* m_optionsPic = nullptr;
    QLineEdit* m_logEdit = nullptr;
    QLineEdit* m_passEdit = nullptr;
};

}  // namespace urna
