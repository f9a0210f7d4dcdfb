/*
 * Writes a box's line to the journal, then hands the box to the observer or, without one, runs it
 * modally. The public show functions choose kind, text and journal line and meet in one helper.
 * Title and observer live in function-local statics, created at first use.
 */
#include "ui/message_boxes.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "base/journal.h"
#include "ui/text.h"

namespace urna {
namespace {

std::function<void(const BoxRecord&)>& observer() {
    static std::function<void(const BoxRecord&)> instance;
    return instance;
}

void showBox(BoxKind kind, const QString& text, std::string_view journalLine) {
    // Written before the observer is consulted, so an observed box leaves its journal line too.
    journal::write(journalLine);
    const BoxRecord record{kind, applicationTitle(), text};
    if (observer()) {
        observer()(record);
        return;
    }
    QMessageBox box(kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    record.caption, record.text, QMessageBox::Ok);
    // A voter's name or a path is text, never markup: no picture loads and no layout grows.
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(kind == BoxKind::Error ? "ErrorBox" : "MessageBox");
    box.exec();
}

QString& title() {
    static QString instance;
    return instance;
}

}  // namespace

QString applicationTitle() {
    return title().isEmpty() ? QCoreApplication::applicationName() : title();
}

void setApplicationTitle(const QString& newTitle) {
    title() = newTitle;
}

QString errorBoxText(const QString& message) {
    // Empty is tested first because back() needs a character. "Saved!" stays as it is, '!' (33)
    // being below '.' (46); "Really?" becomes "Really?.", '?' being 63.
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + ".";
}

void showErrorBox(const QString& message) {
    const QString text = errorBoxText(message);
    showBox(BoxKind::Error, text, journal::boxLine(true, text.toStdString()));
}

void showPlainBox(const QString& text) {
    showBox(BoxKind::Plain, text, journal::boxLine(false, text.toStdString()));
}

void showPlainBox(const QString& text, std::string_view journalLine) {
    showBox(BoxKind::Plain, text, journalLine);
}

void setBoxObserver(std::function<void(const BoxRecord&)> newObserver) {
    observer() = std::move(newObserver);
}

}  // namespace urna
