// The records the host and the adapter exchange. The host owns them; their layout is the
// host's, little-endian, with the offsets asserted below. Records without addresses have the
// same layout in every build; those with addresses (the option records) match the host's in
// the 32-bit build and hold pointer-sized address words in a 64-bit build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnek::adapter {

// A move as the host writes it in a search request: bits 0-2 from-file, 3-5 from-rank, 6-8
// to-file, 9-11 to-rank, 12-14 promotion piece (4 queen, 5 rook, 6 bishop, 7 knight; 0 none).
// The word 0 is no move.
using RequestMove = uint16_t;

// The host's piece codes in a search request's board (0 empty, Black = White + 8).
enum HostPiece : uint8_t {
    HOST_EMPTY = 0,
    HOST_PAWN = 1, HOST_KNIGHT = 2, HOST_BISHOP = 3, HOST_ROOK = 4, HOST_QUEEN = 5, HOST_KING = 6,
    HOST_BLACK = 8,
};

// Castling bits of the request.
inline constexpr uint8_t WHITE_SHORT = 1, WHITE_LONG = 2, BLACK_SHORT = 4, BLACK_LONG = 8;

// Clock modes of the request; any other value means infinite analysis.
inline constexpr int16_t CLOCK_DEPTH = 1, CLOCK_INCREMENT = 2, CLOCK_MOVES_IN_TIME = 3;

inline constexpr int REQUEST_MOVE_SLOTS = 512;

// The search request handed to Eng9. Board squares are numbered rank * 8 + file (a1 = 0).
struct ThinkRequest {
    uint8_t unread[24];
    int16_t linesWanted;  // values below 2 mean 1
    uint8_t padding26[2];
    uint8_t board[64];
    uint8_t startPosition;  // nonzero: the standard start position, the board is ignored
    uint8_t whiteToMove;
    uint8_t epSquare;  // a square index, 0 none
    uint8_t castling;  // WHITE_SHORT | WHITE_LONG | BLACK_SHORT | BLACK_LONG
    RequestMove moves[REQUEST_MOVE_SLOTS];
    int16_t moveCount;
    int16_t clockMode;
    int32_t secondsLeft;
    int32_t secondsPerMove;  // added per move (increment mode)
    int32_t secondsUsed;     // by the engine in this game
    int16_t movesToGo;       // to the next time control (moves-in-time mode)
    int16_t movesUsed;       // played by the engine in this game
    int16_t depth;           // fixed-depth mode
    int16_t ponder;
};
static_assert(offsetof(ThinkRequest, linesWanted) == 24);
static_assert(offsetof(ThinkRequest, board) == 28);
static_assert(offsetof(ThinkRequest, startPosition) == 92);
static_assert(offsetof(ThinkRequest, whiteToMove) == 93);
static_assert(offsetof(ThinkRequest, epSquare) == 94);
static_assert(offsetof(ThinkRequest, castling) == 95);
static_assert(offsetof(ThinkRequest, moves) == 96);
static_assert(offsetof(ThinkRequest, moveCount) == 1120);
static_assert(offsetof(ThinkRequest, clockMode) == 1122);
static_assert(offsetof(ThinkRequest, secondsLeft) == 1124);
static_assert(offsetof(ThinkRequest, secondsPerMove) == 1128);
static_assert(offsetof(ThinkRequest, secondsUsed) == 1132);
static_assert(offsetof(ThinkRequest, movesToGo) == 1136);
static_assert(offsetof(ThinkRequest, movesUsed) == 1138);
static_assert(offsetof(ThinkRequest, depth) == 1140);
static_assert(offsetof(ThinkRequest, ponder) == 1142);
static_assert(sizeof(ThinkRequest) == 1144);

// A move in the host's records: squares numbered file * 8 + rank (a1 = 0, a2 = 1), which is not
// the request board's numbering; promotion 2 queen, 3 knight, 4 bishop, 5 rook, 0 none.
struct HostMove {
    uint8_t from;
    uint8_t to;
    uint8_t zero;
    uint8_t promotion;
    bool operator==(const HostMove&) const = default;
};
static_assert(sizeof(HostMove) == 4);

// Every host record starts so: the words at offsets 16 and 8 go back with every message about it.
struct HostRecordHead {
    int32_t word0;
    int32_t word4;
    int32_t wordB;  // offset 8
    int32_t word12;
    int32_t wordA;  // offset 16
};
static_assert(sizeof(HostRecordHead) == 20);

inline constexpr int PV_MOVES = 31;  // moves of one line in the host's records
inline constexpr int HOST_LINES = 64;  // lines below the principal variation in the main-line record

// Score in the host's form: kind 1 centipawns, kind 2 moves to mate (negative: mated).
inline constexpr int16_t SCORE_CENTIPAWNS = 1, SCORE_MATE = 2;

inline constexpr uint32_t ONE_LINE_MODE = 0x00010011, MULTI_LINE_MODE = 0x00030013;

struct MainLineRecord {
    HostRecordHead head;
    uint32_t mode;  // ONE_LINE_MODE or MULTI_LINE_MODE
    uint8_t unused24[64];
    int16_t multiLineZero;  // 0 in multi-line mode
    int16_t pvLength;
    HostMove pv[PV_MOVES];
    uint8_t unused216[4];
    uint32_t seconds;  // since the search started, rounded
    uint8_t unused224[2];
    int16_t lineCount;  // lines below, 0 when one line is wanted
    int16_t lineLengths[HOST_LINES];
    HostMove lines[HOST_LINES][PV_MOVES + 1];  // 128 bytes a line, 31 moves used
    int16_t lineScoreValues[HOST_LINES];
    int16_t lineScoreKinds[HOST_LINES];
    uint32_t lineSeconds[HOST_LINES];
    uint8_t unused9060[1028];
    int16_t scoreValue;
    int16_t scoreKind;
};
static_assert(offsetof(MainLineRecord, mode) == 20);
static_assert(offsetof(MainLineRecord, multiLineZero) == 88);
static_assert(offsetof(MainLineRecord, pvLength) == 90);
static_assert(offsetof(MainLineRecord, pv) == 92);
static_assert(offsetof(MainLineRecord, seconds) == 220);
static_assert(offsetof(MainLineRecord, lineCount) == 226);
static_assert(offsetof(MainLineRecord, lineLengths) == 228);
static_assert(offsetof(MainLineRecord, lines) == 356);
static_assert(offsetof(MainLineRecord, lineScoreValues) == 8548);
static_assert(offsetof(MainLineRecord, lineScoreKinds) == 8676);
static_assert(offsetof(MainLineRecord, lineSeconds) == 8804);
static_assert(offsetof(MainLineRecord, scoreValue) == 10088);
static_assert(offsetof(MainLineRecord, scoreKind) == 10090);
static_assert(sizeof(MainLineRecord) == 10092);

struct MoveRecord {
    HostRecordHead head;
    int16_t number;  // of the root move, from 1
    int16_t count;   // of root moves
    HostMove move;
};
static_assert(offsetof(MoveRecord, number) == 20);
static_assert(offsetof(MoveRecord, count) == 22);
static_assert(offsetof(MoveRecord, move) == 24);
static_assert(sizeof(MoveRecord) == 28);

struct DepthRecord {
    HostRecordHead head;
    int16_t depth;
    int16_t selectiveDepth;
};
static_assert(offsetof(DepthRecord, depth) == 20);
static_assert(offsetof(DepthRecord, selectiveDepth) == 22);
static_assert(sizeof(DepthRecord) == 24);

// The node count sits at offset 20, which is not a multiple of 8: packed to 4 bytes as the host has it.
#pragma pack(push, 4)
struct NodesRecord {
    HostRecordHead head;
    uint64_t nodes;
    uint32_t tablebaseHits;  // probes answered in this search
};
#pragma pack(pop)
static_assert(offsetof(NodesRecord, nodes) == 20);
static_assert(offsetof(NodesRecord, tablebaseHits) == 28);
static_assert(sizeof(NodesRecord) == 32);

struct HashRecord {
    HostRecordHead head;
    int32_t allocatedKilobytes;
};
static_assert(offsetof(HashRecord, allocatedKilobytes) == 20);
static_assert(sizeof(HashRecord) == 24);

// ---- Options ----

inline constexpr int32_t OPTION_CHECK = 1, OPTION_SPIN = 2, OPTION_COMBO = 5;

// One option as the host shows it. Check and spin hold their values in the value words; a
// combo holds in each of them the address of its own copy of a choice buffer: byte 0 the
// number of choices, byte 1 the selected index, then each choice as a length byte and its
// characters, then a zero byte.
struct OptionRecord {
    int32_t size;      // the record's size in bytes
    int32_t hostWord;  // for the host; taken over from the host's record by Eng14
    int32_t type;      // OPTION_CHECK, OPTION_SPIN or OPTION_COMBO
    int32_t nameLength;
    const char* name;
    int32_t dataSize;  // 4 for check and spin, the choice buffer's size for combo
    intptr_t defaultValue;
    intptr_t currentValue;
    intptr_t minimum;
    intptr_t maximum;
};
#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(OptionRecord, hostWord) == 4);
static_assert(offsetof(OptionRecord, type) == 8);
static_assert(offsetof(OptionRecord, nameLength) == 12);
static_assert(offsetof(OptionRecord, name) == 16);
static_assert(offsetof(OptionRecord, dataSize) == 20);
static_assert(offsetof(OptionRecord, defaultValue) == 24);
static_assert(offsetof(OptionRecord, currentValue) == 28);
static_assert(offsetof(OptionRecord, minimum) == 32);
static_assert(offsetof(OptionRecord, maximum) == 36);
static_assert(sizeof(OptionRecord) == 40);
#endif

// What Eng13 answers and Eng14 receives: seven words, the last the address of the records.
struct OptionListHeader {
    int32_t size;  // the header's size in bytes
    int32_t zero;
    int32_t mainLineWord8;
    int32_t mainLineWord12;
    int32_t mainLineWord16;
    int32_t count;
    OptionRecord* records;
};
#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(OptionListHeader, count) == 20);
static_assert(offsetof(OptionListHeader, records) == 24);
static_assert(sizeof(OptionListHeader) == 28);
#endif

// Messages to the host through Func3.
inline constexpr int32_t MESSAGE_SEARCH_STARTS = 330, MESSAGE_TEXT = 336, MESSAGE_MAINLINE = 340,
                         MESSAGE_ROOT_MOVE = 342, MESSAGE_NODES = 343, MESSAGE_DEPTH = 344;

}  // namespace varnek::adapter
