/*
 * Turns piece counts, signature texts and positions into one fixed order of men, and squares in
 * that order into a table index and back. Materials are built through materialOf, whose slot order
 * the index arithmetic depends on. A position passes through viewOf, which swaps colours if needed
 * and sorts the men into slots, then through indexOf; positionOf goes the other way through
 * squaresOf. Nothing is kept between calls.
 */
#include "adapter/tablebase/probing/tb_material.h"

#include <algorithm>

namespace varnek::tablebase {
namespace {

// The pieces of one side besides the king, strongest first (types ascending).
std::string sideLetters(const Material& m, int colour) {
    std::string s;
    for (int i = 2; i < m.men; ++i)
        if (m.colour[i] == colour) s += PIECE_LETTERS[m.type[i]];
    return s;
}

// The side with more men is the stronger; with as many, the first difference in the men
// (strongest first) decides.
bool weaker(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        // Types ascend from the queen down, so the later letter is the lesser man: for KRKQ, R
        // lies behind Q, White is weaker and the colours get exchanged.
        const auto ta = std::string_view(PIECE_LETTERS).find(a[i]), tb = std::string_view(PIECE_LETTERS).find(b[i]);
        if (ta != tb) return ta > tb;
    }
    // Equal sides: a material such as KRKR stays as it stands.
    return false;
}

}  // namespace

std::string Material::name() const { return "K" + sideLetters(*this, WHITE) + "K" + sideLetters(*this, BLACK); }

uint64_t Material::positions() const {
    // KQK has 16 * 64 * 64 = 65536 indexes, KPK with its 32 king slots 131072.
    uint64_t n = static_cast<uint64_t>(kingSlots());
    for (int i = 1; i < men; ++i) n *= 64;
    return n;
}

Material materialOf(const PieceCounts& counts) {
    Material m;
    m.type[0] = KING, m.colour[0] = WHITE;
    m.type[1] = KING, m.colour[1] = BLACK;
    m.men = 2;
    // Men past MAX_MEN are dropped without a signal, so parseSignature checks the length
    // beforehand.
    for (int c = WHITE; c <= BLACK; ++c)
        for (int t = QUEEN; t <= PAWN; ++t)
            for (int k = 0; k < counts[c][t] && m.men < MAX_MEN; ++k) {
                m.type[m.men] = static_cast<uint8_t>(t);
                m.colour[m.men] = static_cast<uint8_t>(c);
                if (t == PAWN) m.pawns = true;
                ++m.men;
            }
    return m;
}

bool parseSignature(const std::string& text, Material& out) {
    if (text.size() < 2 || text.size() > MAX_MEN || text[0] != 'K') return false;
    const size_t second = text.find('K', 1);
    if (second == std::string::npos || text.find('K', second + 1) != std::string::npos) return false;
    PieceCounts counts = {};
    for (size_t i = 1; i < text.size(); ++i) {
        if (i == second) continue;
        const auto t = std::string_view(PIECE_LETTERS).find(text[i]);
        if (t == std::string_view::npos || t == KING) return false;
        ++counts[i < second ? WHITE : BLACK][t];
    }
    out = materialOf(counts);
    return true;
}

Material canonical(const Material& m, bool& exchanged) {
    exchanged = weaker(sideLetters(m, WHITE), sideLetters(m, BLACK));
    if (!exchanged) return m;
    PieceCounts counts = {};
    // Rebuilding from counts, rather than flipping colours in place, puts the new White's men back
    // in front.
    for (int i = 2; i < m.men; ++i) ++counts[m.colour[i] ^ 1][m.type[i]];
    return materialOf(counts);
}

Material canonicalOf(const Position& p, bool& exchanged) {
    PieceCounts counts = {};
    for (int i = 0; i < p.men; ++i)
        if (p.type[i] != KING) ++counts[p.colour[i]][p.type[i]];
    return canonical(materialOf(counts), exchanged);
}

int normalise(const Material& m, int whiteKing, int sq) {
    // Both tests look at the king's original square, so all men get the same mirrors. Ranks are
    // mirrored only without pawns, whose moves have a direction. A king on h8 (63) goes to 56,
    // then to 0, a1.
    if (fileOf(whiteKing) > 3) sq ^= 7;
    if (!m.pawns && rankOf(whiteKing) > 3) sq ^= 56;
    return sq;
}

uint64_t indexOf(const Material& m, const uint8_t* sq) {
    const int k = normalise(m, sq[0], sq[0]);
    uint64_t index = static_cast<uint64_t>(rankOf(k) * 4 + fileOf(k));
    for (int i = 1; i < m.men; ++i) index = index * 64 + static_cast<uint64_t>(normalise(m, sq[0], sq[i]));
    return index;
}

void squaresOf(const Material& m, uint64_t index, uint8_t* sq) {
    for (int i = m.men - 1; i >= 1; --i) {
        sq[i] = static_cast<uint8_t>(index & 63);
        index >>= 6;
    }
    // Undoes rank * 4 + file: slot 15 gives 3 * 8 + 3 = 27, d4.
    sq[0] = static_cast<uint8_t>((index / 4) * 8 + index % 4);
}

TableView viewOf(const Position& p) {
    TableView v;
    bool exchanged = false;
    v.material = canonicalOf(p, exchanged);
    const int flip = exchanged ? 56 : 0;
    v.side = p.side ^ (exchanged ? 1 : 0);
    v.ep = p.ep == NO_SQUARE ? NO_SQUARE : p.ep ^ flip;
    bool used[MAX_MEN] = {};
    for (int slot = 0; slot < v.material.men; ++slot) {
        const int wantColour = v.material.colour[slot] ^ (exchanged ? 1 : 0);
        // Marking men as used sends two of a kind to different slots.
        for (int i = 0; i < p.men; ++i)
            if (!used[i] && p.type[i] == v.material.type[slot] && p.colour[i] == wantColour) {
                used[i] = true;
                v.square[slot] = static_cast<uint8_t>(p.square[i] ^ flip);
                break;
            }
    }
    return v;
}

Position positionOf(const Material& m, uint64_t index, int side) {
    Position p;
    p.men = m.men;
    std::copy(m.type, m.type + m.men, p.type);
    std::copy(m.colour, m.colour + m.men, p.colour);
    squaresOf(m, index, p.square);
    p.side = side;
    return p;
}

}  // namespace varnek::tablebase
