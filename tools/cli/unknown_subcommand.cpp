#include "unknown_subcommand.h"

#include <algorithm>
#include <vector>

namespace revovu::cli {
namespace {

// Edits that turn one word into the other: a letter added, dropped or changed, or two
// neighbours swapped ("sned" is one edit from "send").
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t changed = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, changed});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The subcommand a mistyped word most likely meant: at most two edits away, and fewer edits
// than the word has letters.
std::optional<std::string> Nearest(const std::string& word, const std::vector<CLI::App*>& choices) {
    std::optional<std::string> nearest;
    size_t best = std::min<size_t>(3, word.size());
    for (const CLI::App* choice : choices) {
        const size_t distance = EditDistance(word, choice->get_name());
        if (distance < best) {
            best = distance;
            nearest = choice->get_name();
        }
    }
    return nearest;
}

// The last subcommand the line chose ("port" in "revovu port ad"), the program itself when it
// chose none; and the words that name it.
CLI::App* LastChosen(CLI::App& app, std::string& path) {
    CLI::App* current = &app;
    for (std::vector<CLI::App*> chosen = app.get_subcommands(); !chosen.empty();
         chosen = current->get_subcommands()) {
        current = chosen.front();
        path += current->get_name() + " ";
    }
    return current;
}

}  // namespace

std::optional<std::string> UnknownSubcommand(CLI::App& app) {
    std::string path;
    CLI::App* current = LastChosen(app, path);
    const std::vector<CLI::App*> choices = current->get_subcommands([](CLI::App*) { return true; });
    const std::vector<std::string> left = app.remaining(true);
    const auto word = std::find_if(left.begin(), left.end(),
                                   [](const std::string& w) { return !w.starts_with('-'); });
    if (choices.empty() || word == left.end()) {
        return std::nullopt;
    }
    std::string message = "unknown subcommand: " + path + *word;
    if (const std::optional<std::string> meant = Nearest(*word, choices)) {
        message += " (did you mean " + path + *meant + "?)";
    }
    return message;
}

}  // namespace revovu::cli
