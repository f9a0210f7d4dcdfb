// Ballot page 3: the Chair of Order and the Minister of Local History, and the end of a voter's
// turn.
#pragma once

#include "voting/ballot_page.h"

namespace urna {

class TVoteForm3 : public BallotPage {
    Q_OBJECT

public:
    TVoteForm3();

protected:
    void forwardClicked() override;  // VFNextBtn3Click: the next-voter reset
};

}  // namespace urna
