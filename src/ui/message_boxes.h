// The program's two message boxes: the standard error box and the plain message box. Both are
// modal, have the application title as caption and one OK button, and show their text as plain
// text. Tests watch them through a seam. Each box's text also goes to the journal.
#pragma once

#include <QString>
#include <functional>
#include <string_view>

namespace urna {

enum class BoxKind { Error, Plain };

struct BoxRecord {
    BoxKind kind;
    QString caption;
    QString text;
};

// The caption of both boxes: the executable's name without extension ("urna"), which start-up
// sets; the application's name until then.
QString applicationTitle();
void setApplicationTitle(const QString& title);
// The error message with the full stop the error box adds: a "." unless the last character is "."
// or has a lower code than ".".
QString errorBoxText(const QString& message);

void showErrorBox(const QString& message);
void showPlainBox(const QString& text);
// A box whose text the journal must not hold (a voter's name): the journal gets journalLine, an
// event of its own, in place of the text.
void showPlainBox(const QString& text, std::string_view journalLine);

// While an observer is installed, boxes are handed to it instead of being shown, as if answered
// with OK at once. Passing an empty function restores the real boxes.
void setBoxObserver(std::function<void(const BoxRecord&)> observer);

}  // namespace urna
