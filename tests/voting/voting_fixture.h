// A kiosk with ballot pages, driven as a voter drives them.
#pragma once

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "election/catalogue.h"
#include "election/codec.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "ui/text.h"

namespace urna::test {

class Voting : public ::testing::Test {
protected:
    QWidget* page(int n) { return session.window(("VoteForm" + std::to_string(n)).c_str()); }
    QWidget* control(int n, const QString& name) { return widgetNamed(page(n), name); }
    QWidget* postPanel(PostId post) { return control(pageOf(post), postInfo(post).ballotPanel); }
    QRadioButton* radio(PostId post, int slot) {
        return named<QRadioButton>(page(pageOf(post)),
                                   utf8(slotName(postInfo(post).ballotRadioPrefix, slot)));
    }
    QLineEdit* nameField() { return named<QLineEdit>(page(1), "VFActivEdit"); }

    void checkIn(const QString& name) {
        typeInto(nameField(), name);
        test::click(control(1, "VFActivEditBtn"));
    }
    // A radio button takes clicks on its indicator and its caption, which may be empty.
    void select(PostId post, int slot) {
        clickAt(radio(post, slot), {6, radio(post, slot)->height() / 2});
    }
    // Selects the candidate of slot (none for 0) and presses "Проголосовать".
    void vote(PostId post, int slot) {
        if (slot > 0)
            select(post, slot);
        test::click(widgetNamed(postPanel(post), postInfo(post).ballotVoteButton));
    }
    void forward(int n) { test::click(control(n, "VFNextBtn" + QString::number(n))); }
    void openVoting() { test::click(widgetNamed(session.window("Index"), "InZorviPic")); }

    std::string file(const std::string& name) { return readFileBytes(session.dir().path(name)); }
    void putFile(const std::string& name, const std::string& utf8Bytes) {
        writeFileBytes(session.dir().path(name), utf8ToCp1251(utf8Bytes));
    }

    static int pageOf(PostId post) { return pageNumber(postInfo(post).page); }

    KioskSession session;
};

// The tally file text for two posts' ten counts each, as the ballot pages write it.
inline std::string tallyFile(const char* left, const std::array<int, 10>& leftCounts,
                             const char* right, const std::array<int, 10>& rightCounts) {
    std::string text;
    for (const auto& [section, counts] :
         {std::pair{left, leftCounts}, std::pair{right, rightCounts}}) {
        text += "[" + std::string(section) + "]\r\n";
        for (int k = 0; k < 10; ++k)
            text += "Ident" + std::to_string(k) + "=" + std::to_string(counts[k]) + "\r\n";
    }
    return text;
}

}  // namespace urna::test
