// Every window is black to its edges at any size: its background panel fills the client area when
// the window is resized or maximised.
#include <gtest/gtest.h>

#include "support/ui_driver.h"
#include "ui/form.h"

namespace urna {
namespace {

TEST(BackgroundPanel, FillsTheClientAreaAtAnySize) {
    test::KioskSession session;
    const std::pair<const char*, const char*> panels[] = {
        {"Index", "InBackPanel"},         {"OptionsForm1", "OpBackPanel1"},
        {"OptionsForm2", "OpBackPanel2"}, {"OptionsForm3", "OpBackPanel3"},
        {"VoteForm1", "VoteBackPanel1"},  {"VoteForm2", "VoteBackPanel2"},
        {"VoteForm3", "VoteBackPanel3"},  {"ResultForm1", "ResBackPanel1"},
        {"ResultForm2", "ResBackPanel2"}, {"ResultForm3", "ResBackPanel3"},
    };
    for (const auto& [window, panel] : panels) {
        SCOPED_TRACE(window);
        auto* form = static_cast<Form*>(session.window(window));
        form->Show();
        QWidget* background = test::widgetNamed(form, panel);
        for (const QSize size : {QSize(1024, 700), QSize(300, 200)}) {
            form->resize(size);
            EXPECT_EQ(background->geometry(), QRect(QPoint(0, 0), size));
        }
    }
}

}  // namespace
}  // namespace urna
