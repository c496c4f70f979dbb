// The input module that every host feeds: what a mouse loop's readings and
// the keyboard polls find of what came, in which order and where.
#include "host/host_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexilo {
namespace {

struct Reading {
    uint16_t buttons;
    PointerPosition at;
    uint16_t pressed;
    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reading& r) {
    return os << "buttons " << r.buttons << " at " << r.at.x << "," << r.at.y << " pressed " << r.pressed;
}

// Every reading until nothing waits, then one more.
std::vector<Reading> readAll(HostInput& in) {
    std::vector<Reading> out;
    for (int i = 0; i < 2000 && (in.pending() || out.empty()); ++i) {
        const uint16_t b = in.read();
        out.push_back({b, in.position(), in.pressedAtReading()});
    }
    return out;
}

std::string keysOf(HostInput& in) {
    std::string out;
    while (!in.keys().empty()) out.push_back(static_cast<char>(in.keys().pop()));
    return out;
}

// Whatever came together, each press is seen down by one reading and its
// release by a later one, where each happened.
TEST(HostInput, EveryPressAndReleaseIsAReadingOfItsOwnAtItsPlace) {
    HostInput in;
    in.applyButton(1, true, 10, 20);
    in.applyButton(1, false, 10, 20);
    in.applyButton(2, true, 30, 40);  // a right tap somewhere else
    in.applyButton(2, false, 30, 40);
    const std::vector<Reading> want = {
        {1, {10, 20}, 1}, {0, {10, 20}, 0}, {2, {30, 40}, 2}, {0, {30, 40}, 0}};
    EXPECT_EQ(readAll(in), want);
    EXPECT_FALSE(in.pending());
}

// Buttons that went down together are read together, as both at once.
TEST(HostInput, ButtonsThatChangedTogetherAreReadTogether) {
    HostInput in;
    in.applyButton(1, true, 5, 5);
    in.applyButton(2, true, 5, 5);
    in.applyButton(2, false, 5, 5);
    in.applyButton(1, false, 5, 5);
    const std::vector<Reading> want = {{3, {5, 5}, 3}, {0, {5, 5}, 0}};
    EXPECT_EQ(readAll(in), want);
}

// Keys reach the keyboard buffer in their order around the presses: a key
// typed before a press is there at the reading that sees the press, one
// typed while the button is down only after it.
TEST(HostInput, KeysWaitBehindThePressesTheyCameAfter) {
    HostInput in;
    in.applyKey('a');
    in.applyButton(1, true, 1, 1);
    in.applyKey('b');
    in.applyButton(1, false, 1, 1);
    in.applyKey('c');
    in.advance(true);
    EXPECT_EQ(keysOf(in), "a");
    EXPECT_EQ(in.read(), 1);
    EXPECT_EQ(keysOf(in), "");
    in.advance(true);
    EXPECT_EQ(keysOf(in), "b");
    EXPECT_EQ(in.buttons(), 1) << "b came while the button was down";
    EXPECT_EQ(in.read(), 0);
    in.advance(true);
    EXPECT_EQ(keysOf(in), "c");
    // A poll that reads no mouse loop's way takes everything.
    in.applyButton(1, true, 1, 1);
    in.applyKey('d');
    in.advance(false);
    EXPECT_EQ(keysOf(in), "d");
    EXPECT_EQ(in.buttons(), 1);
}

// With a button held a move goes along the straight line, a pixel a
// reading; with none held it is a jump, and only its end counts.
TEST(HostInput, ADragIsSteppedAlongItsLineAMoveIsAJump) {
    HostInput in;
    in.applyMotion(10, 10);
    in.applyMotion(300, 200);
    in.applyMotion(20, 30);
    EXPECT_EQ(in.read(), 0);
    EXPECT_EQ(in.position(), (PointerPosition{20, 30}));
    EXPECT_FALSE(in.pending());

    in.applyButton(1, true, 20, 30);
    in.applyMotion(25, 32);
    in.applyMotion(25, 35);
    in.applyButton(1, false, 25, 35);
    std::vector<PointerPosition> path;
    for (const Reading& r : readAll(in)) path.push_back(r.at);
    const std::vector<PointerPosition> want = {{20, 30}, {21, 30}, {22, 31}, {23, 31}, {24, 32}, {25, 32},
                                               {25, 33}, {25, 34}, {25, 35}, {25, 35}};
    EXPECT_EQ(path, want);
}

// What came while no mouse loop read (a command, a beep) counts only by
// where it ended: a whole click then is not seen, a press still down is,
// as a press, at the next reading.
TEST(HostInput, WhatCameWhileNothingReadCountsByWhereItEnded) {
    HostInput in;
    in.setWatched(false);
    in.applyButton(1, true, 7, 7);
    in.applyButton(1, false, 7, 7);
    in.applyButton(2, true, 8, 8);
    in.setWatched(true);
    in.applyButton(2, false, 8, 8);
    const std::vector<Reading> want = {{2, {8, 8}, 2}, {0, {8, 8}, 0}};
    EXPECT_EQ(readAll(in), want);

    in.setWatched(false);
    in.applyButton(1, true, 9, 9);
    in.applyButton(1, false, 9, 9);
    in.setWatched(true);
    EXPECT_FALSE(in.pressWaiting());
    EXPECT_EQ(in.read(), 0);
    EXPECT_EQ(in.pressedAtReading(), 0);
}

// At a new screen the button that chose it (down at the last reading) reads
// as up until released; a button pressed since that reading is a press.
TEST(HostInput, OnlyTheButtonDownAtTheLastReadingIsHeldOver) {
    HostInput in;
    in.applyButton(1, true, 1, 1);
    EXPECT_EQ(in.read(), 1);  // the click that chose the command
    in.setWatched(false);     // the command runs; meanwhile:
    in.applyButton(2, true, 2, 2);
    in.setWatched(true);
    in.maskHeld();
    EXPECT_TRUE(in.pressWaiting());
    EXPECT_EQ(in.read(), 2);
    EXPECT_EQ(in.pressedAtReading(), 2);
    in.applyButton(1, false, 2, 2);  // the held-over one, released: nothing to read
    in.applyButton(1, true, 2, 2);   // and pressed again: a press
    EXPECT_EQ(in.read(), 3);
    EXPECT_EQ(in.pressedAtReading(), 1);

    // Released and pressed again during the command: no longer the one
    // that chose it.
    HostInput again;
    again.applyButton(1, true, 1, 1);
    again.read();
    again.setWatched(false);
    again.applyButton(1, false, 1, 1);
    again.applyButton(1, true, 1, 1);
    again.setWatched(true);
    again.maskHeld();
    EXPECT_EQ(again.read(), 1);
    EXPECT_EQ(again.pressedAtReading(), 1);
}

// A press that begins outside the picture does nothing, nor does its
// release; one begun inside acts wherever the pointer goes.
TEST(HostInput, APressBegunOutsideThePictureDoesNothing) {
    HostInput in;
    in.applyButton(1, true, 0, 435, true);
    in.applyMotion(20, 435);
    in.applyButton(1, false, 20, 435);
    EXPECT_EQ(in.read(), 0);
    EXPECT_EQ(in.pressedAtReading(), 0);
    EXPECT_EQ(in.position(), (PointerPosition{20, 435}));
    EXPECT_EQ(in.buttonsHeld(), 0);

    in.applyButton(1, true, 20, 435);
    in.applyButton(1, false, 0, 435, true);  // released out there: still a release
    EXPECT_EQ(in.read(), 1);
    std::vector<Reading> rest = readAll(in);
    EXPECT_EQ(rest.back().buttons, 0);
    EXPECT_EQ(rest.back().at, (PointerPosition{0, 435}));
}

// The program puts the pointer: where it was before is of no interest, but
// the buttons that came stay.
TEST(HostInput, AWarpDropsTheMovesBeforeIt) {
    HostInput in;
    in.applyButton(1, true, 100, 100);
    in.read();
    in.applyMotion(200, 200);
    in.applyButton(1, false, 200, 200);
    in.warp(35, 65);
    const std::vector<Reading> want = {{0, {35, 65}, 0}};
    EXPECT_EQ(readAll(in), want);
    EXPECT_EQ(in.pointer(), (PointerPosition{35, 65}));
    in.warp(700, 900);
    EXPECT_EQ(in.position(), (PointerPosition{639, 479}));
}

// The keyboard buffer holds 255 codes, those still queued behind a press
// counted; an extended key needs two.
TEST(HostInput, TheKeyboardBufferCountsWhatWaitsInTheQueue) {
    HostInput in;
    in.applyButton(1, true, 1, 1);
    for (int i = 0; i < 254; ++i) ASSERT_TRUE(in.applyKey('k'));
    EXPECT_FALSE(in.applyExtendedKey(59));
    EXPECT_TRUE(in.applyKey('z'));
    EXPECT_FALSE(in.applyKey('x'));
    EXPECT_EQ(in.keyCodesTyped(), 255u);
    in.read();
    in.advance(true);
    EXPECT_EQ(in.keys().size(), 255u);
}

// However long the program takes nothing, nothing fed is lost but the
// bends of a stroke: every key and button stays, in order.
TEST(HostInput, AFullQueueKeepsEveryKeyAndButton) {
    HostInput in;
    const uint64_t before = in.serial();
    for (int round = 0; round < 3 * static_cast<int>(HostInput::QueueSize); ++round) {
        in.applyButton(1, true, static_cast<uint16_t>(round % 600), 100);
        in.applyMotion(static_cast<uint16_t>(round % 600 + 1), 101);
        in.applyMotion(static_cast<uint16_t>(round % 600 + 2), 100);
        in.applyButton(1, false, static_cast<uint16_t>(round % 600 + 2), 100);
        if (round % 100 == 0) in.applyKey(static_cast<uint8_t>('a' + round / 100 % 26));
    }
    EXPECT_GT(in.serial(), before);
    in.advance(false);
    std::string typed = keysOf(in);
    ASSERT_EQ(typed.size(), 123u);
    for (size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(typed[i], 'a' + static_cast<int>(i % 26)) << i;
    EXPECT_EQ(in.buttons(), 0);
}

// The recorder takes what a host was fed as it was fed; the wheel is a
// count apart from the queue.
TEST(HostInput, WhatWasFedCanBeTakenAsItCame) {
    HostInput in;
    in.applyKey('a');
    in.applyButton(2, true, 3, 4);
    in.applyWheel(2);
    in.applyWheel(-5);
    InputEvent e;
    std::vector<InputEvent::Kind> kinds;
    while (in.takeFed(e)) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<InputEvent::Kind>{InputEvent::Key, InputEvent::Move, InputEvent::Press}));
    EXPECT_EQ(in.takeWheel(), -3);
    EXPECT_EQ(in.takeWheel(), 0);
    EXPECT_EQ(in.keyCodesTyped(), 0u);
}

}  // namespace
}  // namespace vexilo
