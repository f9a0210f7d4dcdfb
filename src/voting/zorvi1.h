// Ballot page 1: the President and the Minister of Education, and the voter check-in.
#pragma once

#include "voting/ballot_page.h"

class QLineEdit;
class QPlainTextEdit;

namespace urna {

class TVoteForm1 : public BallotPage {
    Q_OBJECT

public:
    TVoteForm1();

    QLineEdit* nameField() const { return m_activEdit; }
    void VFActivEditBtnClick();

protected:
    void forwardClicked() override;  // VFNextBtn1Click

private:
    QLineEdit* m_activEdit = nullptr;
    QPlainTextEdit* m_memo = nullptr;
};

}  // namespace urna
