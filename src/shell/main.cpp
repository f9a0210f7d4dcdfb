#include "shell/main.h"

#include <QProxyStyle>
#include <QScopeGuard>

#include "base/error.h"
#include "base/journal.h"
#include "election/election_store.h"
#include "shell/kiosk.h"
#include "ui/controls.h"
#include "ui/handler_guard.h"
#include "ui/image_control.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/picture.h"
#include "ui/text.h"

namespace urna {
namespace {

constexpr FormDesign kDesign{"Index", "Голосование", {187, 113}, {543, 375}, {535, 348}};

// Shows every typed character of the password field as "*".
class AsteriskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A picture that cannot be decoded is reported and leaves its image blank.
QImage menuPicture(const char* name) {
    QImage picture;
    runGuarded([&picture, name] { picture = artworkPicture(name); });
    return picture;
}

}  // namespace

TIndex::TIndex(Kiosk& kiosk) : MainWindow(kDesign), m_kiosk(kiosk) {
    const QFont panelFont = sansSerif(13, true);
    QWidget* panel = makePanel(*this, this, "InBackPanel", {0, 0, 535, 348});
    setBackgroundPanel(panel);
    panel->setFont(panelFont);

    ImageControl* logo =
        makeImage(*this, panel, "InLogoPic", {72, 0, 400, 50}, menuPicture("logo.jpg"));
    describeControl(*logo, "Эмблема выборов", "Надпись «Голосование»");
    ImageControl* zorvi = makeImage(*this, panel, "InZorviPic", {200, 64, 150, 30},
                                    menuPicture("menu_zorvi.jpg"), "Голосование");
    zorvi->setClickHandler([this] { InZorviPicClick(); });
    describeControl(*zorvi, "Голосование", "Открывает бюллетень: отметиться и проголосовать");
    m_optionsPic = makeImage(*this, panel, "InOptionsPic", {200, 88, 150, 30},
                             menuPicture("menu_options.jpg"), "Настройки");
    m_optionsPic->setClickHandler([this] { InOptionsPicClick(); });
    m_optionsPic->setEnabled(false);
    describeControl(*m_optionsPic, "Настройки",
                    "Открывает списки кандидатов; доступно после входа оператора");
    ImageControl* result = makeImage(*this, panel, "InResultPic", {200, 112, 150, 30},
                                     menuPicture("menu_result.jpg"), "Результаты");
    result->setClickHandler([this] { InResultPicClick(); });
    describeControl(*result, "Результаты", "Открывает результаты голосования");

    makeLabel(*this, panel, "InLogEditLabel", {8, 184, 49, 16}, "Логин:", panelFont, kLime);
    makeLabel(*this, panel, "InPassEditLabel", {8, 240, 60, 16}, "Пароль:", panelFont, kLime);
    makeLabel(*this, panel, "mainversion", {496, 320, 33, 16}, "v 2.4", panelFont, kLime);

    m_logEdit = makeEdit(*this, panel, "InLogEdit", {8, 208, 137, 24}, QString());
    m_passEdit = makeEdit(*this, panel, "InPassEdit", {8, 264, 137, 24}, QString());
    auto* asterisks = new AsteriskStyle;
    asterisks->setParent(m_passEdit);
    m_passEdit->setStyle(asterisks);
    m_passEdit->setEchoMode(QLineEdit::Password);

    QPushButton* enter =
        makeButton(*this, panel, "InEnterBtn", {56, 296, 75, 25}, "OK", ButtonKind::Ok);
    enter->setFont(sansSerif(13, true));
    setTextColour(*enter, kBlack);
    onClick(*enter, [this] { InEnterBtnClick(); });

    describeControl(*m_logEdit, "Логин", "Имя оператора для входа в настройки");
    describeControl(*m_passEdit, "Пароль", "Пароль оператора");
    describeControl(*enter, "OK: вход оператора", "Проверяет логин и пароль оператора");

    // The sign-in first, as the window opens with the focus in the login field; then the menu.
    setTabOrder(m_logEdit, m_passEdit);
    setTabOrder(m_passEdit, enter);
    setTabOrder(enter, zorvi);
    setTabOrder(zorvi, m_optionsPic);
    setTabOrder(m_optionsPic, result);
    m_logEdit->setFocus();
}

// Voting starts: the operator's session ends, so no pupil finds the settings open.
void TIndex::InZorviPicClick() {
    if (endOperatorSession())
        m_kiosk.ballotWindow(ElectionPage::Page1).Show();
}

bool TIndex::endOperatorSession() {
    for (const ElectionPage page : kPages) {
        if (!m_kiosk.setupWindow(page).Close())
            return false;
    }
    closeResultsBeforeTheClose();
    if (m_optionsPic->isEnabled())
        journal::operatorSessionEnded();
    m_kiosk.store().endOperatorSession();
    m_optionsPic->setEnabled(false);
    m_logEdit->clear();
    m_passEdit->clear();
    return true;
}

void TIndex::InOptionsPicClick() {
    Form& setup = m_kiosk.setupWindow(ElectionPage::Page1);
    // A window manager frames a window some time after it is shown, and takes a move made before
    // that for the place of its inside, not of its frame: a hidden page is put in place first.
    if (!setup.isVisible())
        setup.moveOnScreen({200, 100});
    setup.Show();
    setup.setTop(100);
    setup.setLeft(200);
}

// While the polls are open the counts are the signed-in operator's only: a pupil who saw them
// before and after a classmate's turn would see how the classmate voted. The polls' state comes
// with the page, in one read.
void TIndex::InResultPicClick() {
    if (m_optionsPic->isEnabled())
        m_kiosk.resultsWindow(ElectionPage::Page1).Show();
    else if (!m_kiosk.showResultsOnceClosed(ElectionPage::Page1))
        showPlainBox(utf8(ElectionStore::kResultsAfterCloseText));
}

// The results pages the operator opened do not stay open for the next pupil.
void TIndex::closeResultsBeforeTheClose() {
    bool anyShown = false;
    for (const ElectionPage page : kPages)
        anyShown = anyShown || m_kiosk.resultsWindow(page).isVisible();
    if (!anyShown)
        return;
    try {
        if (m_kiosk.store().readPollsState().closed)
            return;
    } catch (const Error&) {
        // Not known to be closed: they close.
    }
    for (const ElectionPage page : kPages)
        m_kiosk.resultsWindow(page).Close();
}

// A sign-in, right or wrong, begins a new session: the one before it ends first, while it can
// still store the setup pages' lists, so a failed sign-in leaves no session and no page open. A
// page that cannot store keeps it open, with its box, and nothing is signed in.
void TIndex::InEnterBtnClick() {
    const QString login = m_logEdit->text();
    QByteArray password = m_passEdit->text().toUtf8();
    const auto wipe = qScopeGuard([&password] { password.fill('\0'); });
    m_passEdit->clear();
    if (!endOperatorSession())
        return;
    m_logEdit->setText(login);  // kept when the store cannot be asked
    const bool opened = m_kiosk.store().signInOperator(
        fromQt(login), std::string_view(password.constData(), password.size()));
    journal::operatorSignIn(opened);
    m_logEdit->setText(opened ? "Открыто..." : "Попробуйте ещё");
    if (opened)
        m_optionsPic->setEnabled(true);
}

void TIndex::closeRequested() {
    m_kiosk.end();
}

}  // namespace urna
