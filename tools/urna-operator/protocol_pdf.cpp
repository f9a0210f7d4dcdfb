/*
 * Draws the election protocol as an A4 PDF in memory. renderProtocolPdf picks a font, has
 * ProtocolLayout measure each part into a Block, assigns the blocks to pages and only then draws,
 * because the footer needs the total number of pages. Measuring and drawing use the same painter,
 * so the heights found first still hold later. Lengths are dots at 300 dpi, which mm converts from
 * millimetres.
 */
#include "protocol_pdf.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <functional>
#include <vector>

#include "base/error.h"
#include "people_text.h"

namespace urna::tool {
namespace {

constexpr int kDpi = 300;
// Faces with Cyrillic letters, as Debian packages them; the first one installed is used.
constexpr const char* kFontFamilies[] = {"Liberation Sans", "DejaVu Sans"};

// Rounds to the nearest dot for lengths that are not negative: mm(18) is 212.6 dots and becomes
// 213.
int mm(double millimetres) {
    return static_cast<int>(millimetres * kDpi / 25.4 + 0.5);
}

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Columns of a post's table, left to right, in millimetres.
constexpr double kSlotWidth = 10, kNameWidth = 72, kVotesWidth = 20, kShareWidth = 20,
                 kBarWidth = 48;

// One decimal with a decimal comma: 1 vote of 3 gives "33,3 %". Without votes there is nothing to
// divide by, so a dash stands in.
QString shareText(int64_t votes, int64_t total) {
    if (total <= 0)
        return "—";
    return QString::number(100.0 * static_cast<double>(votes) / static_cast<double>(total), 'f', 1)
               .replace('.', ',') +
           " %";
}

// Finds the highest count and everyone who shares it in one pass. With 5, 7 and 7 votes the first
// candidate leads alone, is cleared at the first 7, and the second 7 joins: a tie of two.
std::string leaderText(const PostState& post) {
    int64_t best = 0;
    std::vector<const SlotState*> leaders;
    for (const SlotState& slot : post.slotStates) {
        if (!slot.isCandidate())
            continue;
        if (slot.votes() > best) {
            best = slot.votes();
            leaders.clear();
        }
        // The candidate who has just raised best is added here too. Without best > 0, candidates
        // with no votes would all tie at 0.
        if (slot.votes() == best && best > 0)
            leaders.push_back(&slot);
    }
    if (leaders.empty())
        return "Голосов за этот пост нет: лидера нет.";
    if (leaders.size() == 1)
        return "Лидер: " + candidateName(*leaders.front()) + " — " + votesText(best) + ".";
    std::string names;
    for (const SlotState* slot : leaders)
        names += (names.empty() ? "" : ", ") + candidateName(*slot);
    return "Ничья: " + names + " — у каждого " + votesText(best) + ".";
}

// A piece of the protocol that is never split across pages: its height and how to draw it.
struct Block {
    // Must cover all that draw paints, gap below included, since the next block starts right after
    // it.
    int height = 0;
    // The layout's lambdas copy their texts and fonts but reach the layout itself through this, so
    // the ProtocolLayout must outlive its blocks.
    std::function<void(QPainter&, int top)> draw;
};

class ProtocolLayout {
public:
    // width is the page's width between the margins. The blocks draw from x = 0, which
    // renderProtocolPdf shifts to the left margin.
    ProtocolLayout(QPainter& painter, const QString& family, int width)
        : m_painter(painter), m_family(family), m_width(width) {}

    QFont font(double points, bool bold = false) const {
        QFont f(m_family);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }

    // Measured for the painter's device, so that the result is in the PDF's dots rather than a
    // screen's.
    int lineHeight(const QFont& f) const { return QFontMetrics(f, m_painter.device()).height(); }

    // The height of the text wrapped to width. The rectangle is 1 << 20 dots tall so that its
    // height never limits the result. The painter's font is changed on the way, so a caller cannot
    // count on the one set before.
    int textHeight(const QFont& f, int width, const QString& text) const {
        m_painter.setFont(f);
        return m_painter.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
    }

    Block heading(const ProtocolHeading& heading) const {
        const QFont title = font(16, true);
        const QFont body = font(10);
        const QString titleText = q(heading.title);
        QString lines =
            "Дата и время отчёта: " + q(heading.when) + "\nПапка киоска: " + q(heading.folder);
        if (!heading.server.empty())
            lines += "\nОбщие выборы на сервере: " + q(heading.server);
        const int titleHeight = textHeight(title, m_width, titleText);
        const int bodyHeight = textHeight(body, m_width, lines);
        // The same 2 mm between title and text appear in the height and in draw, and the last 6 mm
        // are the gap to the next block. A change to one has to be made in the other.
        return {titleHeight + mm(2) + bodyHeight + mm(6), [=, this](QPainter& p, int top) {
                    p.setFont(title);
                    p.drawText(QRect(0, top, m_width, titleHeight), Qt::TextWordWrap, titleText);
                    p.setFont(body);
                    p.drawText(QRect(0, top + titleHeight + mm(2), m_width, bodyHeight),
                               Qt::TextWordWrap, lines);
                }};
    }

    // Lays out one post: title, column heads, a row for each candidate and the summary. The rows
    // are measured here and draw steps down by the same heights, so both halves have to change
    // together.
    Block post(const PostState& post, int64_t voters) const {
        const QFont title = font(13, true);
        const QFont small = font(8);
        const QFont body = font(10);
        const int titleHeight = lineHeight(title) + mm(2);
        const int headerHeight = lineHeight(small) + mm(1);  // drawn when there are rows
        const int64_t total = post.votes();

        struct Row {
            int slot;
            QString name;
            int64_t votes;
            int height;
        };
        std::vector<Row> rows;
        // Slots are numbered from 1 on paper, while the array starts at 0.
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const SlotState& s = post.slotStates[slot - 1];
            if (!s.isCandidate())
                continue;
            const QString name = q(candidateName(s));
            // A long name wraps and makes its row taller. It is measured at the width it is drawn
            // with, 2 mm less than the column, which keeps it off the votes. Of the extra 1.5 mm,
            // half lies above the text and the rest below.
            rows.push_back(
                {slot, name, s.votes(),
                 std::max(textHeight(body, mm(kNameWidth - 2), name), lineHeight(body)) + mm(1.5)});
        }
        // With 45 voters, 40 votes read as 5 people who did not vote for this post, while 47 votes
        // read as 2 more votes than voters instead of a negative number.
        const QString summary =
            q((rows.empty() ? std::string("Список кандидатов не задан.\n") : std::string()) +
              leaderText(post) + "\nГолосов за пост: " + std::to_string(total) +
              (total <= voters
                   ? ". Отметились, но не голосовали за этот пост: " +
                         std::to_string(voters - total) + "."
                   : ". Голосов больше, чем отметившихся избирателей (" + std::to_string(voters) +
                         "), на " + std::to_string(total - voters) + "."));
        const int summaryHeight = textHeight(body, m_width, summary);
        // The column heads count only when there are rows, as in draw. Of the 8 mm, 2 separate the
        // summary from the rows and 6 separate this post from the next block.
        int height = titleHeight + (rows.empty() ? 0 : headerHeight) + summaryHeight + mm(8);
        for (const Row& row : rows)
            height += row.height;

        const QString postName = q(postTitle(post.post));
        return {height, [=, this](QPainter& p, int top) {
                    p.setFont(title);
                    p.drawText(QRect(0, top, m_width, titleHeight), Qt::AlignLeft, postName);
                    int y = top + titleHeight;
                    // The columns for name, votes, share and bar start at 10, 82, 102 and 122 mm.
                    const int x1 = mm(kSlotWidth), x2 = x1 + mm(kNameWidth),
                              x3 = x2 + mm(kVotesWidth), x4 = x3 + mm(kShareWidth);
                    p.setFont(small);
                    if (!rows.empty()) {
                        p.drawText(QRect(0, y, x1, headerHeight), Qt::AlignLeft, "№");
                        p.drawText(QRect(x1, y, mm(kNameWidth), headerHeight), Qt::AlignLeft,
                                   "Кандидат");
                        // Right-aligned text stops 2 mm before the column's edge so that it does
                        // not touch the next column.
                        p.drawText(QRect(x2, y, mm(kVotesWidth) - mm(2), headerHeight),
                                   Qt::AlignRight, "Голоса");
                        p.drawText(QRect(x3, y, mm(kShareWidth) - mm(2), headerHeight),
                                   Qt::AlignRight, "Доля");
                        y += headerHeight;
                        p.setPen(QPen(Qt::gray, mm(0.2)));
                        p.drawLine(0, y, m_width, y);
                    }
                    p.setPen(Qt::black);
                    p.setFont(body);
                    for (const Row& row : rows) {
                        const int textTop = y + mm(0.75);
                        p.drawText(QRect(0, textTop, x1, row.height), Qt::AlignLeft,
                                   QString::number(row.slot));
                        p.drawText(QRect(x1, textTop, mm(kNameWidth - 2), row.height),
                                   Qt::TextWordWrap, row.name);
                        p.drawText(QRect(x2, textTop, mm(kVotesWidth) - mm(2), row.height),
                                   Qt::AlignRight, QString::number(row.votes));
                        p.drawText(QRect(x3, textTop, mm(kShareWidth) - mm(2), row.height),
                                   Qt::AlignRight, shareText(row.votes, total));
                        // The clamp keeps the bar inside its column whatever the counts are, and a
                        // total of 0 gives no bar.
                        const double share = total > 0 ? std::clamp(static_cast<double>(row.votes) /
                                                                        static_cast<double>(total),
                                                                    0.0, 1.0)
                                                       : 0.0;
                        // A full share is 46 mm long, so a quarter of the votes draws 11.5 mm. A
                        // share too small for one dot is left out.
                        const int barLength = static_cast<int>(mm(kBarWidth - 2) * share);
                        if (barLength > 0) {
                            p.fillRect(
                                QRect(x4, textTop + mm(0.8), barLength, lineHeight(body) - mm(1.6)),
                                QColor(70, 70, 70));
                        }
                        // y moves to the row's lower edge first, so the grey line closes this row.
                        // The pen then returns to black because the next text is drawn with it.
                        y += row.height;
                        p.setPen(QPen(QColor(210, 210, 210), mm(0.1)));
                        p.drawLine(0, y, m_width, y);
                        p.setPen(Qt::black);
                    }
                    p.drawText(QRect(0, y + mm(2), m_width, summaryHeight), Qt::TextWordWrap,
                               summary);
                }};
    }

    // Every problem the checks found, so that the signed protocol says what its numbers rest on.
    Block remarks(const std::vector<Problem>& problems) const {
        const QFont title = font(13, true);
        const QFont body = font(10);
        const int titleHeight = lineHeight(title) + mm(2);
        QString lines;
        for (size_t i = 0; i < problems.size(); ++i)
            lines += QString::number(i + 1) + ". " + q(problems[i].message) + "\n";
        // Drops the last line break, which would otherwise be measured as an empty line. The
        // caller adds this block only when there are problems.
        lines.chop(1);
        const int bodyHeight = textHeight(body, m_width, lines);
        return {titleHeight + bodyHeight + mm(8), [=, this](QPainter& p, int top) {
                    p.setFont(title);
                    p.drawText(QRect(0, top, m_width, titleHeight), Qt::AlignLeft, "Замечания");
                    p.setFont(body);
                    p.drawText(QRect(0, top + titleHeight, m_width, bodyHeight), Qt::TextWordWrap,
                               lines);
                }};
    }

    // Lays out the turnout, the note and the signature lines as one block, so the signatures stay
    // on the same page as the number they confirm.
    Block closing(const ElectionState& state, const ProtocolHeading& heading) const {
        const QFont bold = font(11, true);
        const QFont body = font(10);
        const QString voters = "Отметилось избирателей: " + QString::number(state.voters);
        const QString note = "Протокол составлен " + q(heading.when) +
                             ". Отметки избирателей подсчитаны; их имена в протокол не входят.";
        const QStringList roles{"Председатель избирательной комиссии", "Секретарь комиссии",
                                "Член комиссии", "Член комиссии", "Член комиссии"};
        const int votersHeight = lineHeight(bold) + mm(2);
        // One line's height for each turnout line: these are drawn without wrapping, unlike the
        // note.
        const int rollHeight = lineHeight(body) * static_cast<int>(heading.rollTurnout.size());
        const int noteHeight = textHeight(body, m_width, note) + mm(6);
        const int lineStep = mm(13);
        return {votersHeight + rollHeight + noteHeight + lineStep * static_cast<int>(roles.size()),
                [=, this](QPainter& p, int top) {
                    p.setFont(bold);
                    p.drawText(QRect(0, top, m_width, votersHeight), Qt::AlignLeft, voters);
                    p.setFont(body);
                    int y = top + votersHeight;
                    for (const std::string& line : heading.rollTurnout) {
                        p.drawText(QRect(0, y, m_width, lineHeight(body)), Qt::AlignLeft, q(line));
                        y += lineHeight(body);
                    }
                    p.drawText(QRect(0, y, m_width, noteHeight), Qt::TextWordWrap, note);
                    y += noteHeight;
                    for (const QString& role : roles) {
                        // y moves down first and is then the level of the signature rules: the
                        // role stands just above it and the captions just below.
                        y += lineStep;
                        p.drawText(QRect(0, y - lineHeight(body), mm(70), lineHeight(body)),
                                   Qt::AlignLeft, role);
                        // The rule for the signature runs from 72 to 122 mm, the one for the name
                        // from 126 mm to the right margin.
                        p.drawLine(mm(72), y, mm(122), y);
                        p.drawLine(mm(126), y, m_width, y);
                        p.setFont(font(7));
                        p.drawText(QRect(mm(72), y, mm(50), lineHeight(body)), Qt::AlignHCenter,
                                   "подпись");
                        p.drawText(QRect(mm(126), y, m_width - mm(126), lineHeight(body)),
                                   Qt::AlignHCenter, "фамилия, инициалы");
                        // The captions used a smaller font; the next role is drawn in the body
                        // font again.
                        p.setFont(body);
                    }
                }};
    }

private:
    // A reference, so the painter must outlive the layout; even the const methods set its font
    // while measuring.
    QPainter& m_painter;
    QString m_family;
    int m_width;
};

// Takes the first family of kFontFamilies that Qt lists for Cyrillic. Stopping with an Error keeps
// Qt from silently substituting another font for a missing one.
QString cyrillicFamily() {
    const QStringList installed = QFontDatabase::families(QFontDatabase::Cyrillic);
    for (const char* family : kFontFamilies) {
        if (installed.contains(family))
            return family;
    }
    throw Error(
        "не найден шрифт с кириллицей (Liberation Sans или DejaVu Sans): установите пакет "
        "fonts-liberation2");
}

}  // namespace

std::string renderProtocolPdf(const ElectionState& state, const ProtocolHeading& heading) {
    const QString family = cyrillicFamily();
    // Each of these objects writes into the one before it, so they are declared in this order and
    // destroyed in reverse.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins of its own the writer reports the whole sheet, and the code below keeps its
    // own. Size, margins and resolution come before the painter and before width and height are
    // read, since those depend on them.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kDpi);
    writer.setTitle(q(heading.title));
    writer.setCreator("urna-operator");

    QPainter painter(&writer);
    const int margin = mm(18);
    const int pageWidth = writer.width();
    const int pageHeight = writer.height();
    // Of A4's 210 mm, two margins of 18 leave 174; the table's columns take 170 of them.
    const int contentWidth = pageWidth - 2 * margin;
    // Content ends 24 mm above the sheet's lower edge, and the page number takes the band between
    // 18 and 12 mm.
    const int contentBottom = pageHeight - margin - mm(6);  // the page number goes below
    ProtocolLayout layout(painter, family, contentWidth);

    std::vector<Block> blocks{layout.heading(heading)};
    for (const PostState& post : state.posts)
        blocks.push_back(layout.post(post, state.voters));
    if (!state.problems.empty())
        blocks.push_back(layout.remarks(state.problems));
    blocks.push_back(layout.closing(state, heading));

    // Each block starts a new page when it does not fit on the current one.
    std::vector<std::vector<std::pair<const Block*, int>>> pages(1);
    int y = margin;
    for (const Block& block : blocks) {
        // The second test matters when the very first block is taller than the space: it stays on
        // page one instead of leaving that page blank.
        if (y + block.height > contentBottom && !pages.back().empty()) {
            pages.emplace_back();
            y = margin;
        }
        // The pages hold pointers into blocks, so blocks must not grow or move from here until
        // drawing is done.
        pages.back().push_back({&block, y});
        y += block.height;
    }

    const QFont pageNumberFont = layout.font(8);
    const QFont pollsMarkFont = layout.font(9, true);
    for (size_t page = 0; page < pages.size(); ++page) {
        // The writer begins with its first page open, so only the later ones are asked for.
        if (page > 0)
            writer.newPage();
        // In the top margin, so that no page of interim results can pass for the final ones.
        painter.setFont(pollsMarkFont);
        painter.drawText(QRect(margin, mm(8), contentWidth, mm(6)), Qt::AlignLeft,
                         q(heading.pollsMark));
        // Only the blocks are shifted by the margin. restore brings back the origin, so that the
        // footer is placed from the sheet's edge, and drops the pens and fonts the blocks set.
        painter.save();
        painter.translate(margin, 0);
        for (const auto& [block, top] : pages[page])
            block->draw(painter, top);
        painter.restore();
        painter.setFont(pageNumberFont);
        painter.drawText(QRect(0, pageHeight - margin, pageWidth, mm(6)), Qt::AlignHCenter,
                         QString("Страница %1 из %2").arg(page + 1).arg(pages.size()));
    }
    // Ending the painter writes the rest of the PDF into the buffer, so it has to come before
    // bytes is copied out.
    painter.end();
    return bytes.toStdString();
}

}  // namespace urna::tool
