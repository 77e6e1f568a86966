#include "ReadingVote.h"

#include <algorithm>
#include <vector>

namespace zc::ocr {

namespace {

double MeanConfidence(const SymbolReading& r) {
    double sum = 0;
    for (const ReadSymbol& s : r)
        sum += s.confidence;
    return r.empty() ? 0 : sum / double(r.size());
}

// How `other` lines up with `pivot`: for each pivot symbol the other's symbol standing for
// it (-1: none), and for each place before a pivot symbol (and after the last) the other's
// symbols put in there.
struct Alignment {
    std::vector<int> match;
    std::vector<std::vector<int>> inserted;
};

Alignment Align(const SymbolReading& pivot, const SymbolReading& other) {
    const size_t n = pivot.size(), m = other.size();
    std::vector<int> d((n + 1) * (m + 1));
    const auto at = [&](size_t i, size_t j) -> int& { return d[i * (m + 1) + j]; };
    for (size_t i = 0; i <= n; ++i)
        at(i, 0) = int(i);
    for (size_t j = 0; j <= m; ++j)
        at(0, j) = int(j);
    const auto cost = [&](size_t i, size_t j) { return pivot[i - 1].text == other[j - 1].text ? 0 : 1; };
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost(i, j)});
    Alignment a{std::vector<int>(n, -1), std::vector<std::vector<int>>(n + 1)};
    size_t i = n, j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + cost(i, j)) {
            a.match[i - 1] = int(j - 1);
            --i, --j;
        } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
            --i;
        } else {
            a.inserted[i].insert(a.inserted[i].begin(), int(j - 1));
            --j;
        }
    }
    return a;
}

// The candidate with the most weight; the first one on a tie (the pivot's own).
template <typename Key> Key Heaviest(const std::vector<std::pair<Key, double>>& votes) {
    size_t best = 0;
    for (size_t k = 1; k < votes.size(); ++k)
        if (votes[k].second > votes[best].second)
            best = k;
    return votes[best].first;
}

template <typename Key> void Add(std::vector<std::pair<Key, double>>& votes, const Key& key, double weight) {
    for (auto& v : votes)
        if (v.first == key) {
            v.second += weight;
            return;
        }
    votes.emplace_back(key, weight);
}

} // namespace

VotedReading VoteReadings(const std::vector<SymbolReading>& readings) {
    VotedReading out;
    double sureness = -1;
    for (size_t k = 0; k < readings.size(); ++k) {
        if (readings[k].empty())
            continue;
        const double s = MeanConfidence(readings[k]);
        if (s > sureness)
            sureness = s, out.pivot = int(k);
    }
    if (out.pivot < 0)
        return out;
    const SymbolReading& pivot = readings[size_t(out.pivot)];
    std::vector<const SymbolReading*> others;
    std::vector<Alignment> alignments;
    for (size_t k = 0; k < readings.size(); ++k) {
        const SymbolReading& r = readings[k];
        if (int(k) == out.pivot || r.empty() || qint64(pivot.size()) * qint64(r.size()) > kMaxAlignmentCells)
            continue;
        others.push_back(&r);
        alignments.push_back(Align(pivot, r));
    }
    const size_t n = pivot.size();
    for (size_t i = 0; i <= n; ++i) {
        // What goes in before pivot symbol i: nothing, or what another reading has there.
        // Keyed by the positions' text; a reading that puts nothing there votes for nothing.
        std::vector<std::pair<QString, double>> gap{{QString(), MeanConfidence(pivot)}};
        for (size_t k = 0; k < others.size(); ++k) {
            const std::vector<int>& ins = alignments[k].inserted[i];
            if (ins.empty()) {
                gap[0].second += MeanConfidence(*others[k]);
                continue;
            }
            QString text;
            double sum = 0;
            for (int j : ins)
                text += (*others[k])[size_t(j)].text, sum += (*others[k])[size_t(j)].confidence;
            Add(gap, text, sum / double(ins.size()));
        }
        const QString inserted = Heaviest(gap);
        if (!inserted.isEmpty()) {
            // The inserted symbols are taken from the first reading that has them.
            const int line = pivot[i > 0 ? i - 1 : 0].line;
            for (size_t k = 0; k < others.size(); ++k) {
                QString text;
                for (int j : alignments[k].inserted[i])
                    text += (*others[k])[size_t(j)].text;
                if (text != inserted)
                    continue;
                for (int j : alignments[k].inserted[i]) {
                    ReadSymbol s = (*others[k])[size_t(j)];
                    s.line = line;
                    out.symbols.push_back(s);
                }
                break;
            }
        }
        if (i == n)
            break;
        // Pivot symbol i itself, or what the others read in its place, or nothing.
        std::vector<std::pair<QString, double>> votes{{pivot[i].text, pivot[i].confidence}};
        for (size_t k = 0; k < others.size(); ++k) {
            const int j = alignments[k].match[i];
            if (j < 0)
                Add(votes, QString(), MeanConfidence(*others[k]));
            else
                Add(votes, (*others[k])[size_t(j)].text, double((*others[k])[size_t(j)].confidence));
        }
        const QString chosen = Heaviest(votes);
        if (chosen.isEmpty())
            continue;
        ReadSymbol s = pivot[i];
        if (chosen != s.text) {
            s.text = chosen;
            s.confidence = 0;
            for (size_t k = 0; k < others.size(); ++k) {
                const int j = alignments[k].match[i];
                if (j >= 0 && (*others[k])[size_t(j)].text == chosen)
                    s.confidence = std::max(s.confidence, (*others[k])[size_t(j)].confidence);
            }
        }
        out.symbols.push_back(s);
    }
    return out;
}

} // namespace zc::ocr
