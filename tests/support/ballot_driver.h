// A voter at a running kiosk: the check-in, a vote per post, "Далее" and "Закончить голосование",
// each by the clicks and keys a voter uses.
#pragma once

#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include "election/catalogue.h"
#include "shell/kiosk.h"

namespace urna::test {

class BallotDriver {
public:
    explicit BallotDriver(Kiosk& kiosk) : m_kiosk(kiosk) {}

    // Ballot page n (1 to 3) and its controls.
    QWidget* page(int n);
    QWidget* control(int n, const QString& name);
    QWidget* postPanel(PostId post);
    QRadioButton* radio(PostId post, int slot);
    QLineEdit* nameField();
    bool panelShown(PostId post);

    // The main window's voting image.
    void openVoting();
    void checkIn(const QString& name);
    // A radio button takes clicks on its indicator and its caption, which may be empty.
    void select(PostId post, int slot);
    // Selects the candidate of slot (none for 0) and presses "Проголосовать".
    void vote(PostId post, int slot);
    // "Далее" on pages 1 and 2, "Закончить голосование" on page 3.
    void forward(int n);

    static int pageOf(PostId post) { return pageNumber(postInfo(post).page); }

private:
    Kiosk& m_kiosk;
};

}  // namespace urna::test
