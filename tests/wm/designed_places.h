#pragma once

#include <QPoint>
#include <utility>

namespace urna::test {

// Each window's designed top-left corner on the screen, by its name.
inline constexpr std::pair<const char*, QPoint> kDesignedPlaces[] = {
    {"Index", {187, 113}},       {"OptionsForm1", {225, 119}}, {"VoteForm1", {364, 117}},
    {"ResultForm1", {200, 116}}, {"OptionsForm2", {193, 108}}, {"OptionsForm3", {261, 140}},
    {"VoteForm2", {211, 118}},   {"VoteForm3", {221, 106}},    {"ResultForm2", {193, 112}},
    {"ResultForm3", {186, 118}},
};

}  // namespace urna::test
