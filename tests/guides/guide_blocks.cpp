/*
 * Cuts a guide into the blocks a test can run: the file is read whole, one section is taken out by
 * its heading, and its fenced blocks are collected with the prose before each. Text replacement
 * then adapts them to the test's machine.
 */
#include "guides/guide_blocks.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace urna::test {

std::string readGuide(const std::string& name) {
    std::ifstream in(std::string(URNA_SOURCE_DIR) + "/docs/" + name);
    if (!in)
        throw std::runtime_error("cannot read docs/" + name);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

std::string guideSection(const std::string& guide, const std::string& heading,
                         const std::string& endMarker) {
    const size_t begin = guide.find("\n" + heading + "\n");
    if (begin == std::string::npos)
        throw std::runtime_error("the guide has no \"" + heading + "\"");
    // The search starts past the heading's own line, so a heading that itself begins with
    // endMarker does not end its section.
    const size_t end = guide.find("\n" + endMarker, begin + heading.size() + 2);
    return guide.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::vector<GuideBlock> guideBlocks(const std::string& section) {
    std::vector<GuideBlock> blocks;
    std::istringstream lines(section);
    std::string line, prose;
    // Points into blocks, which is safe from reallocation because a block is added only while this
    // is null.
    GuideBlock* open = nullptr;
    size_t indent = 0;
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(' ');
        const bool fence = first != std::string::npos && line.compare(first, 3, "```") == 0;
        if (open && fence) {
            open = nullptr;
        } else if (open) {
            // With a fence indented by 3, "   ls" becomes "ls"; a line shorter than the indent
            // becomes empty.
            open->text += (line.size() >= indent ? line.substr(indent) : std::string()) + "\n";
        } else if (fence) {
            std::istringstream info(line.substr(first + 3));
            GuideBlock block;
            info >> block.language >> block.machine;
            block.prose = std::exchange(prose, {});
            blocks.push_back(std::move(block));
            open = &blocks.back();
            indent = first;
        } else {
            prose += line + "\n";
        }
    }
    return blocks;
}

// Resumes after each inserted text, so a replacement containing from is not replaced again. An
// empty from would never finish.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace urna::test
