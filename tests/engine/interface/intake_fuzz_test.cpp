// Randomized intake: mutated position texts and move sequences, as a fuzzer would send them.
//
// Texts are taken from sampled game positions and small random ones and then mutated: the
// en-passant field set to squares on the wrong rank, occupied, or without its pawns; the kings
// put side by side; the side to move flipped (the side not to move then often in check);
// pieces moved, added or removed; castling letters and single characters changed. Every text
// goes through the controller's intake. For every accepted one the engine board must agree with
// the reference position read from the same text, count the same perft 2, and stay consistent
// after every make and unmake. Then a sequence of move texts follows, legal and illegal but
// well-formed mixed, each accepted exactly when the reference lists it as legal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/board/position_check.h"
#include "engine/interface/engine_controller.h"
#include "tests/support/fen_writer.h"
#include "tests/support/position_samples.h"
#include "tests/support/quiet_error_stream.h"
#include "tests/support/random_fen.h"
#include "tests/support/reference_position.h"

namespace varnek::test {
namespace {

// The sanitizer build runs the same walk over fewer texts.
constexpr int TEXTS = SANITIZED_BUILD ? 4000 : 100000;
constexpr int MOVES_PER_TEXT = 4;
// Texts from a few hundred starting points, mostly small; the field mutations lead back to a few
// positions per starting point, placement changes to new ones, each walked once by perft 2.
constexpr int GAME_POSITIONS = 40;
constexpr int SMALL_POSITIONS = 300;
constexpr int PLACEMENT_CHANGE_PERCENT = 2;
constexpr unsigned SEED = 20240616;

struct Counts {
    int textsSet = 0, accepted = 0, perftChecked = 0, movesTried = 0, movesAccepted = 0;
};

// The fields of a position text, split at blanks (placement, side, castling, e.p., clocks).
struct Fields {
    char grid[8][8];  // [file][rank], '.' for empty
    std::string side = "w", castling = "-", ep = "-", rest = "0 1";
    std::string text() const {
        return fenPlacement([&](int f, int r) { return grid[f][r]; }) + " " + side + " " + castling + " " + ep + " " +
               rest;
    }
};

Fields fieldsOf(const RefPosition& p) {
    Fields f;
    for (int s = 0; s < 64; ++s) f.grid[s / 8][s % 8] = p.board[s];
    f.side = p.side ? "b" : "w";
    std::string rights;
    if (p.castling & 1) rights += 'K';
    if (p.castling & 2) rights += 'Q';
    if (p.castling & 4) rights += 'k';
    if (p.castling & 8) rights += 'q';
    f.castling = rights.empty() ? "-" : rights;
    if (p.ep >= 0) f.ep = std::string{char('a' + p.ep / 8), char('1' + p.ep % 8)};
    return f;
}

std::string squareName(int file, int rank) { return std::string{char('a' + file), char('1' + rank)}; }

class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::mt19937& rng() { return rng_; }

    // The fields the reports are about come most often; changes of the placement, which make
    // every text a new position to walk, less often.
    void mutate(Fields& f) {
        const int roll = pick(0, 99);
        static constexpr int kinds[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 6, 6, 10, 10, 11, 11};
        const int kind = roll < PLACEMENT_CHANGE_PERCENT ? 7 + roll % 3 : kinds[roll % std::size(kinds)];
        switch (kind) {
            case 0: f.ep = squareName(pick(0, 7), pick(0, 7)); break;  // anywhere
            case 1: f.ep = squareName(pick(0, 7), f.side == "w" ? 2 : 5); break;  // the other side's rank
            case 2: f.ep = squareName(pick(0, 7), f.side == "w" ? 5 : 2); break;  // the right rank, any file
            case 3: {  // an occupied square
                int file, rank;
                do file = pick(0, 7), rank = pick(0, 7);
                while (f.grid[file][rank] == '.');
                f.ep = squareName(file, rank);
                break;
            }
            case 4: doubleStepBehind(f); break;
            case 5: kingsSideBySide(f); break;
            case 6: f.side = f.side == "w" ? "b" : "w"; break;
            case 7: movePiece(f); break;
            case 8: {  // a piece added anywhere, pawns on the edge ranks included
                const char* letters = "PNBRQpnbrq";
                f.grid[pick(0, 7)][pick(0, 7)] = letters[pick(0, 9)];
                break;
            }
            case 9: {  // a piece removed (perhaps a king, perhaps a double-stepped pawn)
                int file, rank;
                do file = pick(0, 7), rank = pick(0, 7);
                while (f.grid[file][rank] == '.');
                f.grid[file][rank] = '.';
                break;
            }
            case 10: {
                const char* letters = "KQkq";
                f.castling.clear();
                for (int i = 0; i < 4; ++i)
                    if (pick(0, 1)) f.castling += letters[i];
                if (f.castling.empty()) f.castling = "-";
                break;
            }
            case 11: garble_ = true; break;
        }
    }

    std::string text(Fields& f) {
        std::string t = f.text();
        if (garble_) {
            const char* alphabet = "pnbrqkPNBRQK12345678/ -wbKQkqabcdefgh0x";
            t[pick(0, static_cast<int>(t.size()) - 1)] = alphabet[pick(0, static_cast<int>(std::strlen(alphabet)) - 1)];
            garble_ = false;
        }
        return t;
    }

private:
    // A pawn of the side not to move on its fourth rank becomes "just double-stepped": the field
    // names the square behind it, whatever stands on that square or the one behind.
    void doubleStepBehind(Fields& f) {
        const bool whiteToMove = f.side == "w";
        const char pawn = whiteToMove ? 'p' : 'P';
        const int rank = whiteToMove ? 4 : 3;
        std::vector<int> files;
        for (int file = 0; file < 8; ++file)
            if (f.grid[file][rank] == pawn) files.push_back(file);
        if (files.empty()) {
            const int file = pick(0, 7);
            if (f.grid[file][rank] != 'K' && f.grid[file][rank] != 'k') f.grid[file][rank] = pawn;
            files.push_back(file);
        }
        const int file = files[pick(0, static_cast<int>(files.size()) - 1)];
        f.ep = squareName(file, whiteToMove ? 5 : 2);
        if (pick(0, 1)) {  // a pawn to take it, most of the time
            const int beside = file + (pick(0, 1) ? 1 : -1);
            if (beside >= 0 && beside < 8 && f.grid[beside][rank] != 'K' && f.grid[beside][rank] != 'k')
                f.grid[beside][rank] = whiteToMove ? 'P' : 'p';
        }
    }

    void kingsSideBySide(Fields& f) {
        int wf = -1, wr = -1;
        for (int file = 0; file < 8; ++file)
            for (int rank = 0; rank < 8; ++rank)
                if (f.grid[file][rank] == 'K') wf = file, wr = rank;
        if (wf < 0) return;
        const int tf = wf + pick(-1, 1), tr = wr + pick(-1, 1);
        if (tf < 0 || tf > 7 || tr < 0 || tr > 7 || f.grid[tf][tr] == 'K') return;
        for (auto& column : f.grid)
            for (char& c : column)
                if (c == 'k') c = '.';
        f.grid[tf][tr] = 'k';
    }

    void movePiece(Fields& f) {
        int file, rank;
        do file = pick(0, 7), rank = pick(0, 7);
        while (f.grid[file][rank] == '.');
        const char piece = f.grid[file][rank];
        f.grid[file][rank] = '.';
        f.grid[pick(0, 7)][pick(0, 7)] = piece;
    }

    std::mt19937 rng_;
    bool garble_ = false;
};

// Perft with the board's picker, the board checked from scratch after every make and unmake.
uint64_t checkedPerft(CVBoard& board, int depth, std::string& fault) {
    uint64_t nodes = 0;
    board.prepareMoves(false);
    for (Move m = board.getNextMove(); onBoard(m.from) && fault.empty(); m = board.getNextMove()) {
        board.makeMove(m);
        if (!board.isConsistent(&fault)) fault = "after make: " + fault;
        const uint16_t* mover = board.attacksBy(board.sideToMove);
        if (fault.empty() && mover[board.kingSquare[board.opponent]] == 0)
            nodes += depth == 1 ? 1 : checkedPerft(board, depth - 1, fault);
        board.unmakeMove();
        if (fault.empty() && !board.isConsistent(&fault)) fault = "after unmake: " + fault;
    }
    return nodes;
}

std::string canonical(const PositionBoard& p) {
    std::string s(reinterpret_cast<const char*>(p.squares), sizeof p.squares);
    return s + char(p.sideToMove) + char(p.castleRights) + char(p.epSquare);
}

bool kingEnPrise(const RefPosition& p) { return p.attacked(p.kingSquare(p.side ^ 1), p.side); }

// A well-formed move text that is most likely illegal: a piece of the side to move (or any
// square) to any square, sometimes with a promotion letter, sometimes a near miss of a legal
// move (its squares with a wrong or missing promotion letter, a king's two-file step).
std::string illegalLooking(Mutator& mut, const RefPosition& p, const std::vector<RefMove>& legal) {
    const char* promotions = "qrbnQRBN";
    switch (mut.pick(0, 3)) {
        case 0: {
            std::vector<int> own;
            for (int s = 0; s < 64; ++s)
                if (p.board[s] != '.' && (std::isupper(static_cast<unsigned char>(p.board[s])) != 0) == (p.side == 0))
                    own.push_back(s);
            const int from = own[mut.pick(0, static_cast<int>(own.size()) - 1)];
            std::string t = squareName(from / 8, from % 8) + squareName(mut.pick(0, 7), mut.pick(0, 7));
            if (mut.pick(0, 5) == 0) t += promotions[mut.pick(0, 7)];
            return t;
        }
        case 1: {
            std::string t = squareName(mut.pick(0, 7), mut.pick(0, 7)) + squareName(mut.pick(0, 7), mut.pick(0, 7));
            if (mut.pick(0, 7) == 0) t += promotions[mut.pick(0, 7)];
            return t;
        }
        case 2: {
            if (legal.empty()) return "e1g1";
            const RefMove m = legal[mut.pick(0, static_cast<int>(legal.size()) - 1)];
            std::string t = p.moveText(m);
            if (m.promotion) t.pop_back();
            else t += promotions[mut.pick(0, 7)];
            return t;
        }
        default: {
            const int k = p.kingSquare(p.side);
            const int target = k / 8 + (mut.pick(0, 1) ? 2 : -2);
            return squareName(k / 8, k % 8) + squareName(std::clamp(target, 0, 7), k % 8);
        }
    }
}

bool sameText(std::string a, std::string b) {
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a == b;
}

TEST(IntakeFuzz, MutatedTextsAndMovesNeverCorruptTheBoard) {
    QuietErrorStream quiet;
    EngineController engine("", false);
    Mutator mut(SEED);
    Counts n;

    // Starting points: positions from seeded games (checks, pins, e.p. chances, castling) and
    // small random ones, where the mutations matter most.
    std::vector<RefPosition> pool = samplePositions(GAME_POSITIONS, SEED);
    RandomMaterial small;
    small.maxPawns = 3;
    small.maxPieces = 1;
    small.kingsAtHomeSometimes = false;
    for (int i = 0; i < SMALL_POSITIONS; ++i) pool.emplace_back(randomFen(mut.rng(), small));

    // Positions already walked by the checked perft: the same position gives the same walk.
    std::unordered_set<std::string> walked;

    for (int i = 0; i < TEXTS; ++i) {
        Fields fields = fieldsOf(pool[mut.pick(0, static_cast<int>(pool.size()) - 1)]);
        for (int k = mut.pick(1, 2); k > 0; --k) mut.mutate(fields);
        const std::string text = mut.text(fields);

        // 1. The text: accepted exactly when the checker passes it.
        engine.setStartPosition();
        engine.enterMove("g1f3");  // a reversible move: a refused text leaves two keys
        ++n.textsSet;
        engine.setPosition(text.c_str());
        const bool accepted = checkPositionText(text.c_str()).empty();
        ASSERT_EQ(engine.keyHistoryCount, accepted ? 1 : 2) << text;
        std::string why;
        ASSERT_TRUE(engine.board->isConsistent(&why)) << text << ": " << why;
        if (!accepted) continue;
        ++n.accepted;

        // 2. The engine board agrees with the reference read from the same text.
        RefPosition ref(text);
        uint8_t refSquares[128];
        ref.toEngineSquares(refSquares);
        for (int sq = 0; sq < 128; ++sq) {
            if (onBoard(sq)) {
                ASSERT_EQ(engine.board->pieceAt[sq], refSquares[sq]) << text;
            }
        }
        ASSERT_EQ(engine.board->state->epSquare, ref.engineEpSquare()) << text;
        ASSERT_EQ(engine.board->state->castleRights, ref.castling) << text;
        ASSERT_EQ(engine.board->state->hashKey, ref.hashKey()) << text;

        // 3. Perft 2 against the reference, consistency after every make and unmake; not where
        //    the king can be taken (no move may be made there).
        ASSERT_EQ(sideToMoveCanTakeKing(*engine.board), kingEnPrise(ref)) << text;
        if (!kingEnPrise(ref) && walked.insert(canonical(engine)).second) {
            std::string fault;
            const uint64_t nodes = checkedPerft(*engine.board, 2, fault);
            ASSERT_EQ(fault, "") << text;
            ASSERT_EQ(nodes, refPerft(ref, 2)) << text;
            ++n.perftChecked;
        }

        // 4. Moves: each accepted exactly when legal, and the boards agree after each.
        for (int m = 0; m < MOVES_PER_TEXT; ++m) {
            const std::vector<RefMove> legal = kingEnPrise(ref) ? std::vector<RefMove>{} : ref.legalMoves();
            std::string move;
            const int kind = mut.pick(0, 9);
            if (kind == 0) move = "null";
            else if (kind <= 4 && !legal.empty()) move = ref.moveText(legal[mut.pick(0, static_cast<int>(legal.size()) - 1)]);
            else move = illegalLooking(mut, ref, legal);
            if (move.size() == 5 && mut.pick(0, 1)) move[4] = static_cast<char>(std::toupper(move[4]));

            const RefMove* chosen = nullptr;
            for (const RefMove& r : legal)
                if (sameText(ref.moveText(r), move)) chosen = &r;
            const bool isLegal = move == "null" || chosen;
            const int16_t before = engine.keyHistoryCount;
            const uint64_t keyBefore = engine.board->state->hashKey;
            ++n.movesTried;
            engine.enterMove(move.c_str());
            ASSERT_TRUE(engine.board->isConsistent(&why)) << text << " " << move << ": " << why;
            if (!isLegal) {
                ASSERT_EQ(engine.board->state->hashKey, keyBefore) << text << " refused " << move;
                ASSERT_EQ(engine.keyHistoryCount, before) << text << " " << move;
                continue;
            }
            ++n.movesAccepted;
            if (chosen) ref.play(*chosen);
            else ref.playNull();
            ASSERT_EQ(engine.board->state->hashKey, ref.hashKey()) << text << " then " << move;
            ASSERT_EQ(engine.board->state->epSquare, ref.engineEpSquare()) << text << " then " << move;
        }
    }
    std::printf("[ counts   ] %d texts set, %d accepted, %d distinct positions walked by perft 2, %d moves tried, "
                "%d accepted\n",
                n.textsSet, n.accepted, n.perftChecked, n.movesTried, n.movesAccepted);
    EXPECT_GT(n.accepted, TEXTS / 4) << "the mutations should leave many texts acceptable";
}

}  // namespace
}  // namespace varnek::test
