/*
 * Holds a chess position as 64 letters plus side, castling bits and en-passant square, and works
 * everything else out from them by scanning. legalMoves gathers pseudo-legal moves from the add
 * methods, plays each on a copy and keeps those that leave the mover's king unattacked. play
 * updates the four fields, and refPerft counts move paths by calling the two in turn. The
 * engine-facing methods translate the same fields into 0x88 squares, piece codes, move records and
 * keys, so a move must be translated before it is played.
 */
#include "tests/support/reference_position.h"

#include <cctype>
#include <sstream>

#include "engine/board/tables.h"
#include "tests/support/fen_writer.h"

namespace varnek::test {

namespace {

bool inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
// One rank is a step of 1 and one file a step of 8: e4 is 4 * 8 + 3 = 35.
int sq(int file, int rank) { return file * 8 + rank; }
bool isWhite(char c) { return c != '.' && std::isupper(static_cast<unsigned char>(c)); }
// Answers 1 for '.' as well, so callers rule out empty squares first.
int colourOfLetter(char c) { return isWhite(c) ? 0 : 1; }
char kind(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Steps in these tables are {file, rank}.
const int knightD[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int kingD[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
const int bishopD[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int rookD[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

int codeOf(char c) {
    // A letter's index is its code, and a lower-case letter stands 8 above its capital: 'R' is 3,
    // 'r' is 11.
    const char* letters = "KBNRPQ# kbnrpq%";
    for (int i = 0; i < 15; ++i)
        if (letters[i] == c) return i;
    return EMPTY;
}

}  // namespace

// Reads the first four fields and ignores the clocks. The placement must be well formed, since its
// squares are stored without a bounds check. A missing side field means White to move.
RefPosition::RefPosition(const std::string& fen) {
    for (char& c : board) c = '.';
    std::istringstream in(fen);
    std::string placement, sideText, castleText, epText;
    in >> placement >> sideText >> castleText >> epText;
    int file = 0, rank = 7;
    for (char c : placement) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            file += c - '0';
        } else {
            board[sq(file++, rank)] = c;
        }
    }
    side = sideText == "b" || sideText == "B" ? 1 : 0;
    for (char c : castleText) {
        // A right is kept only if king and rook stand on their home squares; addCastling relies on
        // this and does not look for the rook.
        if (c == 'K' && board[sq(4, 0)] == 'K' && board[sq(7, 0)] == 'R') castling |= 1;
        if (c == 'Q' && board[sq(4, 0)] == 'K' && board[sq(0, 0)] == 'R') castling |= 2;
        if (c == 'k' && board[sq(4, 7)] == 'k' && board[sq(7, 7)] == 'r') castling |= 4;
        if (c == 'q' && board[sq(4, 7)] == 'k' && board[sq(0, 7)] == 'r') castling |= 8;
    }
    if (epText.size() == 2 && inside(epText[0] - 'a', epText[1] - '1')) ep = sq(epText[0] - 'a', epText[1] - '1');
    // This check reads board and side, so it has to come after both are set.
    if (ep >= 0 && !epFieldUsable()) ep = -1;
}

// The field names the square a pawn of the other side has just passed over: on the sixth rank
// with White to move (third with Black), empty, that pawn one step beyond it, the square it
// started from empty; and a pawn of the side to move stands beside that pawn to take it.
bool RefPosition::epFieldUsable() const {
    // With Black to move and e3 given, forward is -1: the white pawn must be on e4 (r - forward =
    // 3), e2 (r + forward = 1) must be empty, and a black pawn must stand on d4 or f4.
    const int f = ep / 8, r = ep % 8;
    const int forward = side == 0 ? 1 : -1;
    if (r != (side == 0 ? 5 : 2)) return false;
    const char theirPawn = side == 0 ? 'p' : 'P';
    const char ourPawn = side == 0 ? 'P' : 'p';
    if (board[ep] != '.' || board[sq(f, r - forward)] != theirPawn || board[sq(f, r + forward)] != '.') return false;
    for (int df : {-1, 1})
        if (inside(f + df, r - forward) && board[sq(f + df, r - forward)] == ourPawn) return true;
    return false;
}

// Answers -1 when the colour has no king, which is not a square that attacked can take; inCheck
// and legalMoves therefore need the king on the board.
int RefPosition::kingSquare(int colour) const {
    for (int s = 0; s < 64; ++s)
        if (board[s] == (colour == 0 ? 'K' : 'k')) return s;
    return -1;
}

// Looks outward from the target for a piece that could reach it. Pins are ignored, as a pinned
// piece still attacks; counting kings is what lets legalMoves reject a king stepping next to the
// other one.
bool RefPosition::attacked(int target, int byColour) const {
    const int tf = target / 8, tr = target % 8;
    auto own = [&](int s, char k) { return board[s] != '.' && colourOfLetter(board[s]) == byColour && kind(board[s]) == k; };
    // Pawns attack diagonally forward, so they stand diagonally behind the target.
    int pr = byColour == 0 ? tr - 1 : tr + 1;
    for (int df : {-1, 1})
        if (inside(tf + df, pr) && own(sq(tf + df, pr), 'p')) return true;
    for (auto& d : knightD)
        if (inside(tf + d[0], tr + d[1]) && own(sq(tf + d[0], tr + d[1]), 'n')) return true;
    for (auto& d : kingD)
        if (inside(tf + d[0], tr + d[1]) && own(sq(tf + d[0], tr + d[1]), 'k')) return true;
    // Only the first piece met in a direction matters: it attacks if it is one of the two given
    // kinds, and otherwise blocks what lies behind it.
    auto ray = [&](const int (*dirs)[2], int n, char a, char b) {
        for (int i = 0; i < n; ++i)
            for (int f = tf + dirs[i][0], r = tr + dirs[i][1]; inside(f, r); f += dirs[i][0], r += dirs[i][1]) {
                if (board[sq(f, r)] == '.') continue;
                if (own(sq(f, r), a) || own(sq(f, r), b)) return true;
                break;
            }
        return false;
    };
    return ray(bishopD, 4, 'b', 'q') || ray(rookD, 4, 'r', 'q');
}

void RefPosition::addPawnMoves(int from, std::vector<RefMove>& out) const {
    const int f = from / 8, r = from % 8;
    const int dir = side == 0 ? 1 : -1;
    const int lastRank = side == 0 ? 7 : 0;
    auto add = [&](int to) {
        // Reaching the last rank gives four moves, one for each promotion piece, in place of the
        // plain one.
        if (to % 8 == lastRank)
            for (char p : {'q', 'r', 'b', 'n'}) out.push_back({from, to, p});
        else
            out.push_back({from, to, 0});
    };
    if (inside(f, r + dir) && board[sq(f, r + dir)] == '.') {
        add(sq(f, r + dir));
        const int startRank = side == 0 ? 1 : 6;
        // Nested in the single-step test, so a pawn cannot jump over a piece.
        if (r == startRank && board[sq(f, r + 2 * dir)] == '.') add(sq(f, r + 2 * dir));
    }
    for (int df : {-1, 1}) {
        if (!inside(f + df, r + dir)) continue;
        int to = sq(f + df, r + dir);
        // The en-passant square is empty and needs its own test; when ep is -1 it matches no
        // target.
        if ((board[to] != '.' && colourOfLetter(board[to]) != side) || to == ep) add(to);
    }
}

void RefPosition::addPieceMoves(int from, std::vector<RefMove>& out) const {
    const int f = from / 8, r = from % 8;
    // Adds the move if the square is empty or holds an enemy, but answers true only for an empty
    // square, so that a slide stops after a capture or before its own piece.
    auto tryStep = [&](int tf, int tr) {
        if (!inside(tf, tr)) return false;
        char c = board[sq(tf, tr)];
        if (c == '.' || colourOfLetter(c) != side) out.push_back({from, sq(tf, tr), 0});
        return c == '.';
    };
    auto slide = [&](const int (*dirs)[2], int n) {
        // The loop body is empty because tryStep, in the condition, does the adding.
        for (int i = 0; i < n; ++i)
            for (int tf = f + dirs[i][0], tr = r + dirs[i][1]; tryStep(tf, tr); tf += dirs[i][0], tr += dirs[i][1]) {
            }
    };
    switch (kind(board[from])) {
        case 'n': for (auto& d : knightD) tryStep(f + d[0], r + d[1]); break;
        case 'k': for (auto& d : kingD) tryStep(f + d[0], r + d[1]); break;
        case 'b': slide(bishopD, 4); break;
        case 'r': slide(rookD, 4); break;
        case 'q': slide(bishopD, 4); slide(rookD, 4); break;
        default: break;
    }
}

void RefPosition::addCastling(std::vector<RefMove>& out) const {
    const int r = side == 0 ? 0 : 7;
    const int them = side ^ 1;
    const int kingSide = side == 0 ? 1 : 4, queenSide = side == 0 ? 2 : 8;
    const int e = sq(4, r);
    // The king may not start on, cross or land on an attacked square.
    if ((castling & kingSide) && board[sq(5, r)] == '.' && board[sq(6, r)] == '.' && !attacked(e, them) &&
        !attacked(sq(5, r), them) && !attacked(sq(6, r), them))
        out.push_back({e, sq(6, r), 0});
    // The b-file square must be empty for the rook to pass, but it may be attacked, as the king
    // does not cross it.
    if ((castling & queenSide) && board[sq(3, r)] == '.' && board[sq(2, r)] == '.' && board[sq(1, r)] == '.' &&
        !attacked(e, them) && !attacked(sq(3, r), them) && !attacked(sq(2, r), them))
        out.push_back({e, sq(2, r), 0});
}

// The order of the list matters to the seeded random games, which pick moves by index: changing it
// changes the positions a seed gives.
std::vector<RefMove> RefPosition::legalMoves() const {
    std::vector<RefMove> pseudo;
    for (int s = 0; s < 64; ++s) {
        if (board[s] == '.' || colourOfLetter(board[s]) != side) continue;
        if (kind(board[s]) == 'p')
            addPawnMoves(s, pseudo);
        else
            addPieceMoves(s, pseudo);
    }
    addCastling(pseudo);
    std::vector<RefMove> legal;
    for (const RefMove& m : pseudo) {
        RefPosition next = *this;
        next.play(m);
        // play has switched the turn in the copy only, so side here is still the mover.
        if (!next.attacked(next.kingSquare(side), side ^ 1)) legal.push_back(m);
    }
    return legal;
}

void RefPosition::play(const RefMove& m) {
    char piece = board[m.from];
    const bool pawn = kind(piece) == 'p';
    // Compares with the ep of the previous move, so it must run before ep is replaced. For e5
    // takes d6 the victim is on the target's file and the mover's rank: d5.
    if (pawn && m.to == ep) board[sq(m.to / 8, m.from % 8)] = '.';  // the e.p. victim
    // A king moves two files only when castling; the rook is then brought from its corner to the
    // square the king crossed.
    if (kind(piece) == 'k' && m.to / 8 - m.from / 8 == 2) {
        board[sq(5, m.from % 8)] = board[sq(7, m.from % 8)];
        board[sq(7, m.from % 8)] = '.';
    }
    if (kind(piece) == 'k' && m.from / 8 - m.to / 8 == 2) {
        board[sq(3, m.from % 8)] = board[sq(0, m.from % 8)];
        board[sq(0, m.from % 8)] = '.';
    }
    board[m.to] = m.promotion ? (side == 0 ? static_cast<char>(std::toupper(m.promotion)) : m.promotion) : piece;
    board[m.from] = '.';
    // Only a double step changes a pawn's index by 2. For e2 to e4, (33 + 35) / 2 = 34, which is
    // e3. It is set even when no pawn can take there, unlike in the constructor.
    ep = pawn && (m.to - m.from == 2 || m.from - m.to == 2) ? (m.from + m.to) / 2 : -1;
    // Checking the target too removes the right when a rook is captured at home: a rook going from
    // h1 to h8 clears bits 1 and 4.
    for (int s : {m.from, m.to}) {
        if (s == sq(4, 0)) castling &= ~3;
        if (s == sq(7, 0)) castling &= ~1;
        if (s == sq(0, 0)) castling &= ~2;
        if (s == sq(4, 7)) castling &= ~12;
        if (s == sq(7, 7)) castling &= ~4;
        if (s == sq(0, 7)) castling &= ~8;
    }
    // Comes last, since the promotion letter's case above depends on the mover.
    side ^= 1;
}

// Passes the turn; the chance to take en passant lapses, while castling rights stay.
void RefPosition::playNull() {
    ep = -1;
    side ^= 1;
}

// Reads the position before the move, so call it before play. The flags begin as EMPTY, and a
// capture replaces that with CAPTURE and the victim's code.
Move RefPosition::toEngineMove(const RefMove& m) const {
    const char piece = board[m.from];
    Move e{static_cast<uint8_t>(to0x88(m.from)), static_cast<uint8_t>(codeOf(piece)),
           static_cast<uint8_t>(to0x88(m.to)), EMPTY};
    if (kind(piece) == 'k' && (m.to / 8 - m.from / 8 == 2 || m.from / 8 - m.to / 8 == 2)) {
        e.flags = CASTLE | EMPTY;
    } else if (kind(piece) == 'p' && m.to == ep) {
        e.flags = static_cast<uint8_t>(CAPTURE | EN_PASSANT | (side == 0 ? BP : WP));
    } else {
        if (board[m.to] != '.') e.flags = static_cast<uint8_t>(CAPTURE | codeOf(board[m.to]));
        if (m.promotion) {
            // A promotion records the new piece instead of the pawn and keeps any captured code: a
            // white pawn taking a black rook and queening has piece 5, with 11 in the low four
            // bits of flags.
            e.piece = static_cast<uint8_t>(codeOf(side == 0 ? static_cast<char>(std::toupper(m.promotion)) : m.promotion));
            e.flags = static_cast<uint8_t>((e.flags & ~15) | PROMOTION | (e.flags & 15));
        }
    }
    return e;
}

void RefPosition::toEngineSquares(uint8_t out[128]) const {
    // Everything starts as OFF_BOARD; the second loop then fills the 64 real squares, such as e4
    // at 4 * 16 + 3 = 67.
    for (int i = 0; i < 128; ++i) out[i] = OFF_BOARD;
    for (int s = 0; s < 64; ++s) out[to0x88(s)] = board[s] == '.' ? EMPTY : static_cast<uint8_t>(codeOf(board[s]));
}

// Zero can mean none because it is the index of a1, never an en-passant square. play records each
// double step, so the neighbouring files are searched here for a pawn that could take.
int RefPosition::engineEpSquare() const {
    if (ep < 0) return 0;
    // The pawn that may take stands beside the double-stepped pawn, on its rank.
    const int pawnRank = side == 0 ? 4 : 3;
    const char takingPawn = side == 0 ? 'P' : 'p';
    for (int df : {-1, 1})
        if (inside(ep / 8 + df, pawnRank) && board[sq(ep / 8 + df, pawnRank)] == takingPawn) return to0x88(ep);
    return 0;
}

// XORs the key of each chosen piece; pieces takes in all of them, whatever pawns and kings say.
// The en-passant key enters every kind of key.
uint64_t RefPosition::keyOf(bool pieces, bool pawns, bool kings, bool seed, bool castle) const {
    uint64_t key = seed ? KEY_SEED : 0;
    for (int s = 0; s < 64; ++s) {
        if (board[s] == '.') continue;
        char k = kind(board[s]);
        if (pieces || (pawns && k == 'p') || (kings && k == 'k')) key ^= pieceKey(codeOf(board[s]), to0x88(s));
    }
    if (castle) key ^= zobrist[castling * 8 + 6];
    if (int e = engineEpSquare()) key ^= zobrist[e * 8 + 7];
    // Bit 32 holds the side to move, set for Black and cleared for White. This must follow the
    // XORs, which may leave that bit either way.
    return side == 1 ? (key | (uint64_t{1} << 32)) : (key & ~(uint64_t{1} << 32));
}

uint64_t RefPosition::hashKey() const { return keyOf(true, false, false, true, true); }
uint64_t RefPosition::pawnKey() const { return keyOf(false, true, false, true, false); }
// Unlike pawnKey, this leaves out the seed and includes the castling rights.
uint64_t RefPosition::pawnKingKey() const { return keyOf(false, true, true, false, true); }

// Gives coordinate text such as "e7e8q"; castling appears as the king's move, "e1g1".
std::string RefPosition::moveText(const RefMove& m) const {
    std::string t;
    t += static_cast<char>('a' + m.from / 8);
    t += static_cast<char>('1' + m.from % 8);
    t += static_cast<char>('a' + m.to / 8);
    t += static_cast<char>('1' + m.to % 8);
    if (m.promotion) t += m.promotion;
    return t;
}

std::string RefPosition::fen() const {
    std::string text = fenPlacement([&](int file, int rank) { return board[sq(file, rank)]; });
    text += side == 0 ? " w " : " b ";
    std::string rights;
    if (castling & 1) rights += 'K';
    if (castling & 2) rights += 'Q';
    if (castling & 4) rights += 'k';
    if (castling & 8) rights += 'q';
    text += rights.empty() ? "-" : rights;
    text += ' ';
    // The square is written after any double step, so reading the text back may drop it if no pawn
    // can take.
    text += ep < 0 ? "-" : std::string{char('a' + ep / 8), char('1' + ep % 8)};
    return text + " 0 1";
}

// At depth 1 the list's size is the answer, which saves playing the last ply. The start position
// gives 20 at depth 1 and 400 at depth 2.
uint64_t refPerft(const RefPosition& position, int depth) {
    if (depth <= 0) return 1;
    const std::vector<RefMove> moves = position.legalMoves();
    if (depth == 1) return moves.size();
    uint64_t nodes = 0;
    for (const RefMove& m : moves) {
        RefPosition next = position;
        next.play(m);
        nodes += refPerft(next, depth - 1);
    }
    return nodes;
}

}  // namespace varnek::test
