// Ballot page 1: the President and the Minister of Education, and the voter check-in.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "voting/ballot_page.h"

class QLineEdit;
class QPlainTextEdit;

namespace urna {

class TVoteForm1 : public BallotPage {
    Q_OBJECT

public:
    explicit TVoteForm1(WindowRegistry& windows);

    QLineEdit* nameField() const { return m_activEdit; }
    void VFActivEditBtnClick();
    // From an accepted check-in to the next-voter reset, a voter's turn is under way.
    bool voterCheckedIn() const { return m_acceptedName.has_value(); }
    // The next-voter reset's part here: the name field empties and the turn ends.
    void clearForNextVoter();
    // Also ends the voter's turn: the voter checks in again.
    void closeVoterBallot() override;

protected:
    void forwardClicked() override;  // VFNextBtn1Click

private:
    QLineEdit* m_activEdit = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    // A name whose check-in was recorded but whose ballot could not be opened (the changed lists
    // could not be read), with the lists' version of that check-in: pressed again, it opens the
    // ballot rather than being turned away as having voted.
    std::optional<std::pair<std::string, int64_t>> m_checkedInNotOpened;
    // The name of the voter whose turn is under way, as the field held it at the check-in.
    std::optional<QString> m_acceptedName;
};

}  // namespace urna
