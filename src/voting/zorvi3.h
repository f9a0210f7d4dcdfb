// Ballot page 3: the Chair of Order and the Minister of Local History, and the end of a voter's
// turn.
#pragma once

#include "voting/ballot_page.h"

namespace urna {

class TVoteForm3 : public BallotPage {
    Q_OBJECT

public:
    explicit TVoteForm3(WindowRegistry& windows);

    // Prepares the three pages for the next voter and brings page 1 back in front.
    void nextVoterReset();

protected:
    void forwardClicked() override;  // VFNextBtn3Click
};

}  // namespace urna
