// The fenced blocks of a section of a guide in docs/, in order, as a reader would copy them.
#pragma once

#include <string>
#include <vector>

namespace urna::test {

struct GuideBlock {
    std::string language;  // the first word after the opening fence: sh or psql
    std::string machine;   // the word after it, where the block runs elsewhere than by default
    std::string text;      // without the list's indentation
    std::string prose;     // the text between the previous block and this one
};

// The text of a guide file under docs/.
std::string readGuide(const std::string& name);
// From the line "heading" to the next line that starts with endMarker (or the end); raises
// std::runtime_error when the heading is missing.
std::string guideSection(const std::string& guide, const std::string& heading,
                         const std::string& endMarker);
std::vector<GuideBlock> guideBlocks(const std::string& section);

void replaceAll(std::string& text, const std::string& from, const std::string& to);

}  // namespace urna::test
