/*
 * Turns recorded runs into bytes and back, and judges whether a run may be played. The write
 * functions encode what they are given without checking it; the read functions check size, mark
 * and version first, then decode, then pass the result to problemOf, so a run comes back only when
 * it holds every rule there. A Play-All blob wraps five single-run blobs, each with its length in
 * front, and reading it sends each one through read() before the order and the total are compared.
 * Writer and reader must handle the fields in the same order.
 */
#include "history/Recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// "QVRP", then the version of the layout below, all numbers little-endian:
//   u8 game, u32 seed, u16 width, u16 height, i32 score, u32 end step, u32 touch count,
//   then per touch: u32 step, u8 phase, f32 x, f32 y.
constexpr uint8_t kMark[4] = {'Q', 'V', 'R', 'P'};
// Both layouts carry this number, so raising it makes read() and readPlayAll() refuse the blobs of
// either kind written before.
constexpr uint8_t kVersion = 1;
// 26 bytes in all. This sum and the one below must change together with the fields in write() and
// read(), because the length check relies on them.
constexpr size_t kHeaderBytes = sizeof kMark + 1 + 1 + 4 + 2 + 2 + 4 + 4 + 4;
// 13 bytes, so a run with two touches takes 26 + 2 * 13 = 52.
constexpr size_t kTouchBytes = 4 + 1 + 4 + 4;
// A Play-All run: "QVRA", the version, the five order digits, i32 score, then per game its blob's
// length (u32) and the blob.
constexpr uint8_t kPlayAllMark[4] = {'Q', 'V', 'R', 'A'};
// 14 bytes for five games: 4 for the mark, 1 for the version, 5 for the order and 4 for the score.
constexpr size_t kPlayAllHeaderBytes = sizeof kPlayAllMark + 1 + kGameCount + 4;

void putU8(std::vector<uint8_t>& out, uint8_t v)
{
    out.push_back(v);
}

void putU16(std::vector<uint8_t>& out, uint16_t v)
{
    // The low byte goes first on any machine: 0x1234 is stored as 0x34, 0x12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void putF32(std::vector<uint8_t>& out, float v)
{
    uint32_t bits = 0;
    // Copies the bit pattern, not the value, so a place comes back exactly as it was recorded.
    std::memcpy(&bits, &v, sizeof bits);
    putU32(out, bits);
}

// Reads from a blob whose length the caller has checked.
class Reader {
public:
    explicit Reader(const uint8_t* data) : mData(data) {}
    uint8_t u8() { return mData[mAt++]; }
    uint16_t u16()
    {
        const uint16_t v = static_cast<uint16_t>(mData[mAt] | (mData[mAt + 1] << 8));
        mAt += 2;
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        // Each byte is widened to uint32_t before the shift; as a plain int, a high byte moved up
        // by 24 could run into the sign bit.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(mData[mAt + i]) << (8 * i);
        mAt += 4;
        return v;
    }
    float f32()
    {
        const uint32_t bits = u32();
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const uint8_t* mData;
    size_t mAt = 0;
};

bool insideScreen(float x, float y, float designHeight)
{
    // The edges count as inside, and NaN or infinity is refused.
    return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= Recording::kDesignWidth && y >= 0 &&
           y <= designHeight;
}

} // namespace

float Recording::designHeight(int width, int height)
{
    // The ratio is all that counts: 1920x1080 gives 1280 * 1080 / 1920 = 720. A width of zero
    // gives 0 instead of a division by zero.
    return width > 0 ? kDesignWidth * static_cast<float>(height) / static_cast<float>(width) : 0.0f;
}

std::string Recording::problemOf(const Run& run)
{
    if (run.game < kGameStickBridge || run.game > kGameCount) return "unknown game " + std::to_string(run.game);
    if (run.width < kMinSide || run.width > kMaxSide || run.height < kMinSide || run.height > kMaxSide)
        return "visible size " + std::to_string(run.width) + "x" + std::to_string(run.height) + " out of range";
    if (run.score < 0) return "negative score";
    if (run.end > kMaxStep) return "ends after an hour";
    // Divides the room left after the header, (65536 - 26) / 13, so at most 5039 touches pass.
    if (run.touches.size() > (kMaxBytes - kHeaderBytes) / kTouchBytes) return "too many touches";
    const float height = designHeight(run.width, run.height);
    // Follows one finger through the list: a touch must begin before it moves or ends, and must
    // end before the next begins. The list may stop while it is still down.
    bool down = false;
    uint32_t lastStep = 0;
    for (size_t i = 0; i < run.touches.size(); ++i) {
        const Touch& touch = run.touches[i];
        const std::string at = "touch " + std::to_string(i);
        // Equal steps are fine, since several touches may come in one frame.
        if (touch.step < lastStep) return at + " comes before the one ahead of it";
        if (touch.step > run.end) return at + " comes after the run's end";
        lastStep = touch.step;
        if (!insideScreen(touch.x, touch.y, height)) return at + " lies outside the screen";
        switch (touch.phase) {
        case Phase::Began:
            if (down) return at + " begins while one is down";
            down = true;
            break;
        case Phase::Moved:
        case Phase::Ended:
            if (!down) return at + " moves or ends while none is down";
            // A move keeps the finger down, an end lifts it.
            down = touch.phase == Phase::Moved;
            break;
        // Reachable because read() casts a raw byte to Phase, which can hold values other than the
        // three named ones.
        default:
            return at + " has an unknown phase";
        }
    }
    return "";
}

std::vector<uint8_t> Recording::write(const Run& run)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + run.touches.size() * kTouchBytes);
    for (const uint8_t byte : kMark)
        putU8(out, byte);
    putU8(out, kVersion);
    putU8(out, static_cast<uint8_t>(run.game));
    putU32(out, run.seed);
    putU16(out, static_cast<uint16_t>(run.width));
    putU16(out, static_cast<uint16_t>(run.height));
    // A negative score survives the trip through uint32_t and back, and is then refused by
    // problemOf.
    putU32(out, static_cast<uint32_t>(run.score));
    putU32(out, run.end);
    putU32(out, static_cast<uint32_t>(run.touches.size()));
    for (const Touch& touch : run.touches) {
        putU32(out, touch.step);
        putU8(out, static_cast<uint8_t>(touch.phase));
        putF32(out, touch.x);
        putF32(out, touch.y);
    }
    return out;
}

std::optional<Recording::Run> Recording::read(const uint8_t* data, size_t size, std::string* why)
{
    auto refuse = [why](std::string reason) -> std::optional<Run> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (size > kMaxBytes) return refuse("larger than " + std::to_string(kMaxBytes) + " bytes");
    // The size is tested before memcmp so that a short blob is not read past its end.
    if (data == nullptr || size < kHeaderBytes || std::memcmp(data, kMark, sizeof kMark) != 0)
        return refuse("not a recording");
    Reader in(data + sizeof kMark);
    if (in.u8() != kVersion) return refuse("a recording of another version");
    Run run;
    run.game = in.u8();
    run.seed = in.u32();
    run.width = in.u16();
    run.height = in.u16();
    run.score = static_cast<int32_t>(in.u32());
    run.end = in.u32();
    const uint32_t count = in.u32();
    // Must come before the resize: the count is taken from the blob, and only one that agrees with
    // the real length may set how much memory is used. Dividing the length avoids multiplying an
    // unchecked count, which could overflow. The remainder test refuses a partly stored touch.
    if (count != (size - kHeaderBytes) / kTouchBytes || (size - kHeaderBytes) % kTouchBytes != 0)
        return refuse("its length does not match its touch count");
    run.touches.resize(count);
    for (Touch& touch : run.touches) {
        touch.step = in.u32();
        touch.phase = static_cast<Phase>(in.u8());
        touch.x = in.f32();
        touch.y = in.f32();
    }
    std::string problem = problemOf(run);
    if (!problem.empty()) return refuse(std::move(problem));
    return run;
}

std::string Recording::problemOf(const PlayAll& run)
{
    // Sorting a copy checks length, digits and duplicates at once: "31524" becomes "12345", while
    // "11234" stays different.
    std::string sorted = run.order;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != "12345") return "an order that is not the five games once each";
    if (run.games.size() != static_cast<size_t>(kGameCount)) return "not five games";
    // Wider than int, so that five large scores cannot overflow the sum.
    long long sum = 0;
    for (size_t i = 0; i < run.games.size(); ++i) {
        const std::string problem = problemOf(run.games[i]);
        if (!problem.empty()) return "game " + std::to_string(i + 1) + ": " + problem;
        // The order holds characters, so '3' - '0' gives game id 3. Both lengths are known to be
        // five by now, which makes the indexing valid.
        if (run.games[i].game != run.order[i] - '0') return "game " + std::to_string(i + 1) + " is not the order's";
        sum += run.games[i].score;
    }
    if (sum != run.score) return "a score that is not the sum of its games'";
    return "";
}

std::vector<uint8_t> Recording::writePlayAll(const PlayAll& run)
{
    std::vector<uint8_t> out;
    for (const uint8_t byte : kPlayAllMark)
        putU8(out, byte);
    putU8(out, kVersion);
    // A short order is filled up with zeros and a long one cut, so the header keeps its fixed
    // length; problemOf refuses the filled-up form on reading.
    for (size_t i = 0; i < static_cast<size_t>(kGameCount); ++i)
        putU8(out, i < run.order.size() ? static_cast<uint8_t>(run.order[i]) : 0);
    putU32(out, static_cast<uint32_t>(run.score));
    for (const Run& game : run.games) {
        const std::vector<uint8_t> blob = write(game);
        putU32(out, static_cast<uint32_t>(blob.size()));
        for (const uint8_t byte : blob)
            putU8(out, byte);
    }
    return out;
}

std::optional<Recording::PlayAll> Recording::readPlayAll(const uint8_t* data, size_t size, std::string* why)
{
    auto refuse = [why](std::string reason) -> std::optional<PlayAll> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // The limit covers the whole blob, so the five games share it.
    if (size > kMaxBytes) return refuse("larger than " + std::to_string(kMaxBytes) + " bytes");
    if (data == nullptr || size < kPlayAllHeaderBytes || std::memcmp(data, kPlayAllMark, sizeof kPlayAllMark) != 0)
        return refuse("not a Play-All recording");
    Reader in(data + sizeof kPlayAllMark);
    if (in.u8() != kVersion) return refuse("a recording of another version");
    PlayAll run;
    for (int i = 0; i < kGameCount; ++i)
        run.order += static_cast<char>(in.u8());
    run.score = static_cast<int32_t>(in.u32());
    size_t at = kPlayAllHeaderBytes;
    for (int i = 0; i < kGameCount; ++i) {
        // at never passes size, so the unsigned subtraction cannot wrap round. The same holds for
        // the length test below, which compares with what is left instead of adding to at.
        if (size - at < 4) return refuse("cut short");
        const uint32_t length = Reader(data + at).u32();
        at += 4;
        if (length > size - at) return refuse("cut short");
        std::string problem;
        std::optional<Run> game = read(data + at, length, &problem);
        if (!game) return refuse("game " + std::to_string(i + 1) + ": " + problem);
        run.games.push_back(std::move(*game));
        at += length;
    }
    // Bytes left after the fifth game mean the blob is not what writePlayAll made.
    if (at != size) return refuse("trailing bytes");
    // Each game has passed by itself; this adds the order and the sum of the scores.
    std::string problem = problemOf(run);
    if (!problem.empty()) return refuse(std::move(problem));
    return run;
}
