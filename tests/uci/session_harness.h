// A UCI session on the linked engine, driven line by line in the test's thread, with
// the front end's output collected line by line and waited for by content, never by time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "uci/game_check.h"
#include "uci/uci_session.h"

namespace varnek::uci::test {

// Collects whole lines and wakes waiters at each one.
class LineCollector : public std::streambuf {
public:
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Waits until a line satisfies `wanted`; false when none does within a generous bound (a
    // hang guard only: no test depends on how fast lines come).
    bool waitFor(const std::function<bool(const std::string&)>& wanted) {
        std::unique_lock<std::mutex> lock(mutex_);
        size_t seen = 0;
        return changed_.wait_for(lock, std::chrono::minutes(2), [&] {
            for (; seen < lines_.size(); ++seen)
                if (wanted(lines_[seen])) return true;
            return false;
        });
    }

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return c;
        std::lock_guard<std::mutex> lock(mutex_);
        if (c == '\n') {
            lines_.push_back(partial_);
            partial_.clear();
            changed_.notify_all();
        } else {
            partial_ += static_cast<char>(c);
        }
        return c;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string partial_;
};

inline bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

inline std::vector<std::string> wordsOf(const std::string& line) { return splitWords(line); }

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SessionSettings settings;
        settings.hashMegabytes = 4;
        settings.currentMoveDelayMs = 0;
        settings.logFolder = folder_.withSeparator();
        session_ = std::make_unique<UciSession>(out_, settings);
    }
    void TearDown() override { session_.reset(); }

    // Sends each line; the last answer of handleLine.
    bool send(std::initializer_list<std::string> lines) {
        bool open = true;
        for (const std::string& line : lines) open = session_->handleLine(line);
        return open;
    }
    std::vector<std::string> lines() { return collector_.lines(); }
    std::vector<std::string> linesStarting(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : lines())
            if (startsWith(line, prefix)) found.push_back(line);
        return found;
    }
    // "bestmove X [ponder Y]" lines, split.
    std::vector<std::vector<std::string>> bestMoves() {
        std::vector<std::vector<std::string>> found;
        for (const std::string& line : linesStarting("bestmove ")) found.push_back(wordsOf(line));
        return found;
    }
    size_t mark() { return lines().size(); }
    std::vector<std::string> linesSince(size_t from) {
        const std::vector<std::string> all = lines();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }

    // Checks a bestmove line against the game: the move legal there, the ponder move legal after it.
    static void expectSoundBestMove(const std::vector<std::string>& words, const PositionCommand& game) {
        ASSERT_GE(words.size(), 2u);
        ASSERT_EQ(words[0], "bestmove");
        GameCheck check;
        ASSERT_EQ(check.accept(game), "");
        PositionCommand after = game;
        after.moves.push_back(words[1]);
        EXPECT_EQ(check.accept(after), "") << "best move " << words[1];
        if (words.size() > 2) {
            ASSERT_EQ(words.size(), 4u);
            EXPECT_EQ(words[2], "ponder");
            after.moves.push_back(words[3]);
            EXPECT_EQ(check.accept(after), "") << "ponder move " << words[3];
        }
    }

    // The moves after "pv" of every info line replay legally from the game.
    static void expectSoundLines(const std::vector<std::string>& lines, const PositionCommand& game) {
        for (const std::string& line : lines) {
            if (!startsWith(line, "info ")) continue;
            const std::vector<std::string> words = wordsOf(line);
            auto pv = std::find(words.begin(), words.end(), "pv");
            if (pv == words.end()) continue;
            PositionCommand played = game;
            played.moves.insert(played.moves.end(), pv + 1, words.end());
            GameCheck check;
            EXPECT_EQ(check.accept(played), "") << line;
        }
    }

    varnek::test::TempFolder folder_;
    LineCollector collector_;
    std::ostream out_{&collector_};
    std::unique_ptr<UciSession> session_;
};

}  // namespace varnek::uci::test
