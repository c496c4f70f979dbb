// The web host built natively, over a page of the test's own: the calls the
// page's script answers (web/vexilo_page.js) are plain functions here, with
// a clock that moves only when the host sleeps. Checks what reaches the
// program from the page's queue (the hosts' shared table of cases), and the
// pacing: what is shown is stored first, at most 60 presents a second, no
// timer while nothing is held, a held button's deadline kept.
#include "host/web_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/host_event_cases.h"

namespace {

// The fake page: its queue, its clock and what the host asked of it, in order.
struct FakePage {
    std::deque<vexilo::WebEvent> queue;
    double nowMs = 1000;
    bool unstored = false;
    std::vector<std::string> calls;  // "present", "store", "take", "sleep N", "text 1" ...
    std::vector<uint32_t> lastFrame;
    std::string title;
};
FakePage* page = nullptr;

void log(std::string what) { page->calls.push_back(std::move(what)); }

}  // namespace

extern "C" {
void web_set_cursor_shape(const char*) {}
void web_show_display(int) {}
void web_present(const uint8_t* rgba) {
    log("present");
    page->lastFrame.assign(reinterpret_cast<const uint32_t*>(rgba),
                           reinterpret_cast<const uint32_t*>(rgba) + vexilo::ScreenWidth * vexilo::ScreenHeight);
}
void web_show_cursor(int) {}
int web_take_event(int* out) {
    if (page->queue.empty()) return 0;
    log("take");
    const vexilo::WebEvent e = page->queue.front();
    page->queue.pop_front();
    out[0] = e.a;
    out[1] = e.b;
    out[2] = e.c;
    out[3] = e.d;
    return e.type;
}
int web_unstored() { return page->unstored ? 1 : 0; }
void web_store() {
    log("store");
    page->unstored = false;
}
void web_store_soon() { log("store soon"); }
void web_tone(int) {}
void web_set_title(const char* title) { page->title = title; }
void web_expect_text(int expected) { log(std::string("text ") + (expected ? "1" : "0")); }
// A sleep that waits for input ends at once when some is queued; otherwise
// the clock moves on by its time (an endless one as if input came a second
// later).
void web_sleep(int ms, int wakeOnInput) {
    log("sleep " + std::to_string(ms));
    if (wakeOnInput && !page->queue.empty()) return;
    page->nowMs += ms >= 0 ? ms : 1000;
}
double emscripten_get_now() { return page->nowMs; }
}

namespace vexilo::test {
namespace {

class WebHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = &fake;
        for (int i = 0; i < 16; ++i) palette[i] = {uint8_t(i * 4), uint8_t(i * 2), uint8_t(63 - i)};
    }
    void TearDown() override { page = nullptr; }
    Frame frame(uint64_t version, bool cursor = false) { return {pixels.data(), palette, cursor, version}; }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : fake.calls) n += c == call;
        return n;
    }

    FakePage fake;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(ScreenWidth * ScreenHeight, 1);
    Rgb6 palette[16];
};

WebEvent pageEvent(const HostEvent& e) {
    switch (e.kind) {
    case HostEvent::Text: return {WebEvent::KeyCode, e.a};
    case HostEvent::Motion: return {WebEvent::Motion, e.a, e.b};
    case HostEvent::Press: return {WebEvent::ButtonDown, e.a, e.b, e.c, 0};
    case HostEvent::Release: return {WebEvent::ButtonUp, e.a, e.b, e.c, 0};
    case HostEvent::Wheel: return {WebEvent::Wheel, e.a};
    }
    return {};
}

TEST_F(WebHostTest, TheHostsTableOfEvents) {
    for (const HostEventCase& c : hostEventCases()) {
        SCOPED_TRACE(c.label);
        WebHost host;
        host.openDisplay();
        for (const HostEvent& e : c.events) fake.queue.push_back(pageEvent(e));
        host.wait(frame(1), 0);  // the host takes everything in at once
        expectReadings(host.input(), c);
        EXPECT_TRUE(fake.queue.empty());
        fake.queue.clear();
    }
}

// The page's own events: extended keys as two bytes, positions held to the
// screen, and a press that began outside the picture (a sliver at the
// canvas's edge) counts for nothing, nor does its release.
TEST_F(WebHostTest, PageEventsOfItsOwn) {
    WebHost host;
    host.openDisplay();
    fake.queue = {{WebEvent::ExtendedKey, 72}, {WebEvent::Motion, 900, -5}, {WebEvent::ButtonDown, 1, 5, 5, 1},
                  {WebEvent::ButtonUp, 1, 5, 5, 0}, {WebEvent::ButtonDown, 2, 700, 500, 0}};
    host.wait(frame(1), 0);
    HostInput& in = host.input();
    in.advance(false);
    EXPECT_EQ(in.keys().pop(), 0);
    EXPECT_EQ(in.keys().pop(), 72);
    EXPECT_EQ(in.buttons(), 2) << "the press outside and its release do nothing";
    EXPECT_EQ(in.position(), (PointerPosition{639, 479}));
}

// Shown means stored: before every present and before the next input is
// taken, a change not yet in the browser's storage is stored.
TEST_F(WebHostTest, StoresBeforeItShowsAndBeforeItTakesInput) {
    WebHost host;
    host.openDisplay();
    // The first screen, start-up's, is shown, then its changes are stored;
    // the first input is taken only once they are.
    fake.unstored = true;
    host.wait(frame(1), -1);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"present", "store soon", "store", "sleep -1"}));
    fake.calls.clear();
    pixels[0] = 7;
    fake.nowMs += 100;
    fake.unstored = true;
    fake.queue = {{WebEvent::KeyCode, 'a'}};
    host.wait(frame(2), 0);
    ASSERT_GE(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[0], "store");
    EXPECT_EQ(fake.calls[1], "present");

    // A change the screen does not show (a Save that leaves it as it was)
    // is stored before the next key is taken all the same.
    fake.calls.clear();
    fake.unstored = true;
    fake.queue = {{WebEvent::KeyCode, 'b'}};
    host.wait(frame(2), 0);
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls[0], "store");
    EXPECT_EQ(count("present"), 0);

    // A beep's delay shows the screen: stored first there too.
    fake.calls.clear();
    fake.nowMs += 100;
    fake.unstored = true;
    host.delay(frame(3), 30);
    ASSERT_GE(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0], "store");
    EXPECT_EQ(fake.calls[1], "present");
    EXPECT_EQ(count("store"), 1);
}

TEST_F(WebHostTest, PacesPresentsAndSleeps) {
    WebHost host;
    host.openDisplay();
    host.wait(frame(1), -1);
    EXPECT_EQ(count("present"), 1);
    EXPECT_EQ(fake.calls.back(), "sleep -1") << "nothing held, nothing due: no timer at all";

    // A change right after a present waits for the rate limit, then shows.
    pixels[0] = 8;
    fake.queue = {{WebEvent::KeyCode, 'k'}};
    host.wait(frame(2), 500);  // shown at once, the key taken without a pause
    fake.calls.clear();
    pixels[0] = 9;
    host.wait(frame(3), 500);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"sleep " + std::to_string(WebHost::MinPresentIntervalMs),
                                                    "present"}));

    // A held button's repeat deadline is kept; unchanged frames are not shown again.
    fake.calls.clear();
    fake.queue = {{WebEvent::ButtonDown, 1, 10, 10, 0}};
    host.wait(frame(3), 0);
    fake.calls.clear();
    host.wait(frame(3), 250);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"sleep 250"}));

    // Busy polls ask the page at most once a millisecond.
    host.input().reset();
    fake.nowMs += 5;
    host.pump();
    fake.queue = {{WebEvent::KeyCode, 'x'}};
    host.pump();
    EXPECT_EQ(host.input().keyCodesTyped(), 0u) << "a second pump within the same millisecond takes nothing";
    fake.nowMs += 1;
    host.pump();
    EXPECT_EQ(host.input().keyCodesTyped(), 1u);
}

TEST_F(WebHostTest, PresentsThePaletteColours) {
    WebHost host;
    host.openDisplay();
    pixels[0] = 0;
    pixels[1] = 15;
    host.wait(frame(1), 0);
    ASSERT_EQ(fake.lastFrame.size(), std::size_t{ScreenWidth * ScreenHeight});
    // Bytes R, G, B, A in memory: the little-endian word is 0xAABBGGRR.
    auto rgba = [&](int slot) {
        const Rgb6& c = palette[slot];
        return uint32_t{expandComponent(c.r)} | uint32_t{expandComponent(c.g)} << 8 |
               uint32_t{expandComponent(c.b)} << 16 | 0xFF000000u;
    };
    EXPECT_EQ(fake.lastFrame[0], rgba(0));
    EXPECT_EQ(fake.lastFrame[1], rgba(15));
    EXPECT_EQ(fake.lastFrame[2], rgba(1));
}

TEST_F(WebHostTest, TellsThePageWhenTextIsWanted) {
    WebHost host;
    host.expectTypedText(true);
    host.expectTypedText(false);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"text 1", "text 0"}));
}

}  // namespace
}  // namespace vexilo::test
