// Debian's chromium, headless, as a consumer of the tool's images: a page of
// <img> elements (data: addresses, so that a canvas may read them back) is
// loaded, each image drawn into a canvas at a size of the test's choosing,
// and its natural size and pixels come back through the dumped DOM.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_fixture.h"

namespace vexilo::test {

inline constexpr const char* ChromiumBin = "/usr/bin/chromium";

// Packs three bytes at a time into a 24-bit number and writes it as four digits of 6 bits. Bytes
// missing at the end count as zero and their digits become '=': the single byte 0x4D gives
// 0x4D0000, so digits 19 and 16 and then two signs, "TQ==". No bytes give an empty string.
inline std::string base64(const Bytes& b) {
    static const char* Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        uint32_t v = uint32_t(b[i]) << 16 | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) |
                     (i + 2 < b.size() ? b[i + 2] : 0);
        out += Digits[v >> 18 & 63];
        out += Digits[v >> 12 & 63];
        out += i + 1 < b.size() ? Digits[v >> 6 & 63] : '=';
        out += i + 2 < b.size() ? Digits[v & 63] : '=';
    }
    return out;
}

// The name and the type go into the page's attributes as they are, so neither may hold a quote.
struct PageImage {
    std::string name, mimeType;
    Bytes bytes;
    // Each side falls back on its own, since the script replaces a 0 by that side's natural
    // length.
    int drawWidth = 0, drawHeight = 0;  // 0: its natural size
};

struct ShownImage {
    int naturalWidth = 0, naturalHeight = 0, width = 0, height = 0;
    std::vector<std::array<uint8_t, 4>> rgba;  // row by row, width x height
};

// On an error `images` may be empty or hold only part of the pictures, so look at `error` before
// indexing it.
struct PageResult {
    std::string error;  // empty when the browser ran and every image came back
    std::vector<ShownImage> images;  // in the order given
};

// Runs chromium on a page in `scratch`; kills it and its helpers (its own
// process group) when it takes longer than the limit.
inline PageResult showInChromium(const std::vector<PageImage>& images, const fs::path& scratch) {
    PageResult result;
    if (::access(ChromiumBin, X_OK) != 0) {
        result.error = std::string(ChromiumBin) + " is missing: scripts/install-deps --test installs chromium";
        return result;
    }
    std::ostringstream page;
    page << "<!DOCTYPE html><html><body style=\"margin:0\">\n";
    for (const PageImage& i : images)
        page << "<img id=\"" << i.name << "\" data-w=\"" << i.drawWidth << "\" data-h=\"" << i.drawHeight
             << "\" src=\"data:" << i.mimeType << ";base64," << base64(i.bytes) << "\">\n";
    // The script waits for the window's load event, when every image has been decoded. It writes
    // one line per image: the word "image", natural width and height, drawn width and height, then
    // two hex digits per channel. The reader below depends on this order.
    page << R"(<pre id="out"></pre>
<script>
addEventListener("load", () => {
  const lines = [];
  for (const img of document.images) {
    const w = +img.dataset.w || img.naturalWidth, h = +img.dataset.h || img.naturalHeight;
    const canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    const g = canvas.getContext("2d");
    g.drawImage(img, 0, 0, w, h);
    const d = g.getImageData(0, 0, w, h).data;
    const hex = new Array(d.length);
    for (let k = 0; k < d.length; ++k) hex[k] = d[k].toString(16).padStart(2, "0");
    lines.push(["image", img.naturalWidth, img.naturalHeight, w, h, hex.join("")].join(" "));
  }
  document.getElementById("out").textContent = lines.join("\n");
});
</script></body></html>
)";
    const fs::path html = scratch / "page.html", profile = scratch / "profile", dom = scratch / "dom.txt",
                   log = scratch / "chromium.log";
    const std::string pageText = page.str();
    writeBytes(html, Bytes(pageText.begin(), pageText.end()));
    fs::create_directories(profile);
    std::vector<std::string> args = {ChromiumBin,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.string(),
                                     "--dump-dom",
                                     "file://" + html.string()};
    // Inserted before the last two arguments, so that --dump-dom and the page's address stay at
    // the end.
    if (::geteuid() == 0) args.insert(args.end() - 2, "--no-sandbox");  // chromium refuses root otherwise
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(dom.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 127 also stands for an execv that fails below; the parent reports either as a chromium
        // that failed.
        if (in < 0 || out < 0 || err < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The pointers lead into the strings of `args`, which must stay unchanged until execv; the
        // null ends the list.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(ChromiumBin, argv.data());
        ::_exit(127);
    }
    if (pid < 0) {
        result.error = "cannot fork";
        return result;
    }
    ::setpgid(pid, pid);  // whichever of the two runs first
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // WNOHANG makes waitpid return 0 while the browser still runs, so the deadline is looked
        // at about every 20 ms.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);  // what is left of its helpers, or all of it on a timeout
    // Reaps the browser just killed. One that ended by itself was already reaped in the loop and
    // must not be waited for again.
    if (!ended) ::waitpid(pid, &status, 0);
    const std::string text = readText(dom);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = std::string(ended ? "chromium failed" : "chromium did not end within 45 s") + ": " +
                       readText(log).substr(0, 2000);
        return result;
    }
    std::size_t at = text.find("<pre id=\"out\">");
    // A missing start tag carries npos over into `end`, so the one test below covers both tags.
    std::size_t end = at == std::string::npos ? at : text.find("</pre>", at);
    if (end == std::string::npos) {
        result.error = "no results in the page: " + text.substr(0, 500);
        return result;
    }
    // 14 is the length of the start tag searched for above.
    std::istringstream lines(text.substr(at + 14, end - at - 14));
    std::string word, hex;
    ShownImage s;
    while (lines >> word >> s.naturalWidth >> s.naturalHeight >> s.width >> s.height >> hex) {
        s.rgba.assign(std::size_t(s.width) * std::size_t(s.height), {});
        // Four channels of two digits make 8 per pixel: a 16 x 16 image needs 2048. The check must
        // come before the loop that indexes `hex`.
        if (hex.size() != s.rgba.size() * 8) {
            result.error = "an image's pixels are cut short";
            return result;
        }
        auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        // k counts channel bytes: k = 5 is the green of pixel 1, read from digits 10 and 11.
        for (std::size_t k = 0; k < s.rgba.size() * 4; ++k)
            s.rgba[k / 4][k % 4] = uint8_t(nibble(hex[2 * k]) << 4 | nibble(hex[2 * k + 1]));
        result.images.push_back(s);
    }
    // The loop also stops at a line it cannot parse, and callers index the images by their place
    // in the page, so a short list has to be an error.
    if (result.images.size() != images.size())
        result.error = std::to_string(result.images.size()) + " of " + std::to_string(images.size()) +
                       " images came back";
    return result;
}

}  // namespace vexilo::test
