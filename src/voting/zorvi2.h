// Ballot page 2: the Ministers of Culture and of Physical Culture.
#pragma once

#include "voting/ballot_page.h"

namespace urna {

class TVoteForm2 : public BallotPage {
    Q_OBJECT

public:
    explicit TVoteForm2(WindowRegistry& windows);

protected:
    void FormActivate() override;
    void forwardClicked() override;  // VFNextBtn2Click
};

}  // namespace urna
