// The main window: the picture menu (voting, settings, results) and the operator sign-in.
#pragma once

#include "ui/form.h"

class QLineEdit;
class QPushButton;

namespace urna {

class ImageControl;

class TIndex : public Form {
    Q_OBJECT

public:
    TIndex();

    void InZorviPicClick();
    void InOptionsPicClick();
    void InResultPicClick();
    void InEnterBtnClick();
    // Ends the operator's sign-in: the settings image is disabled and both sign-in fields emptied.
    void endOperatorSession();

protected:
    void closeRequested() override;

private:
    ImageControl* m_optionsPic = nullptr;
    QLineEdit* m_logEdit = nullptr;
    QLineEdit* m_passEdit = nullptr;
};

}  // namespace urna
