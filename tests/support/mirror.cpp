/*
 * Flips a position by rewriting its text. mirrorFen splits the FEN at spaces, passes placement,
 * castling and en-passant fields through a helper each, and joins the fields again; a short FEN
 * stays short. mirrorBits does the same flip on a bitboard.
 */
#include "tests/support/mirror.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace varnek::test {

namespace {

char swapCase(char c) {
    if (std::isupper(static_cast<unsigned char>(c))) return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// FEN lists rank 8 first, so joining the ranks backwards turns the board over; files keep their
// order.
std::string mirrorPlacement(const std::string& placement) {
    std::vector<std::string> ranks;
    std::stringstream in(placement);
    for (std::string rank; std::getline(in, rank, '/');) ranks.push_back(rank);
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!out.empty()) out += '/';
        for (char c : *it) out += std::isalpha(static_cast<unsigned char>(c)) ? swapCase(c) : c;
    }
    return out;
}

// Looks up each letter in its other case: "Kq" becomes "Qk".
std::string mirrorCastling(const std::string& rights) {
    if (rights == "-") return rights;
    std::string out;
    for (char c : std::string("KQkq"))
        if (rights.find(swapCase(c)) != std::string::npos) out += c;
    return out;
}

std::string mirrorEp(const std::string& ep) {
    if (ep == "-" || ep.size() != 2) return ep;
    // The rank digit mirrors as '1' + '8' - '3' = '6', so e3 becomes e6.
    return {ep[0], static_cast<char>('1' + '8' - ep[1])};
}

}  // namespace

std::string mirrorFen(const std::string& fen) {
    std::stringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.empty()) return fen;
    fields[0] = mirrorPlacement(fields[0]);
    if (fields.size() > 1) fields[1].assign(1, fields[1] == "w" ? 'b' : 'w');
    if (fields.size() > 2) fields[2] = mirrorCastling(fields[2]);
    if (fields.size() > 3) fields[3] = mirrorEp(fields[3]);
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty()) out += ' ';
        out += f;
    }
    return out;
}

uint64_t mirrorBits(uint64_t bits) {
    uint64_t out = 0;
    // Bit 33 (e2) goes to 4 * 8 + 7 - 1 = 38 (e7).
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank)
            if (bits >> (file * 8 + rank) & 1) out |= uint64_t{1} << (file * 8 + 7 - rank);
    return out;
}

}  // namespace varnek::test
