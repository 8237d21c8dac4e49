// The settings store. Values live in memory as typed variants and the whole store is rewritten on
// every change (it holds a few dozen small values, so this costs less than the fsync that follows).
// The rewriting is done on the work queue's settings lane: a save there costs a few hundred
// microseconds of system time and one to twenty milliseconds of waiting for the disk, which the
// main thread would pay in the frame that saves (a tap that starts a game, a game over). The main
// thread only hands over a copy of the store; the lane's task turns it into text. Each copy is the
// whole store, so the task writes only the newest it has been handed: saves queued while one is on
// its way become one, in order.
//
// On disk it is one JSON object: {"key": {"type": "float", "value": 1700000128.0}, ...}. The type is
// stored so that a float reads back as the same 32-bit float: a float widens to a double exactly and
// the JSON writer prints doubles with enough digits to read back the same double. Numbers JSON cannot
// hold (NaN, infinities) are written as the strings "nan", "inf" and "-inf".
#include "engine/SettingsStore.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/UnsavedWork.h"
#include "engine/WorkQueue.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <variant>

namespace engine {

namespace {

using Value = std::variant<bool, int, float, double, std::string>;
using json = nlohmann::json;

constexpr const char* kDefaultFileName = "settings.json";
constexpr const char* kTypeNames[] = {"bool", "int", "float", "double", "string"};
static_assert(std::size(kTypeNames) == std::variant_size_v<Value>);

struct Store {
    std::mutex mutex;
    std::string path;
    bool loaded = false;
    bool dirty = false; // changed in a frame, written when the frame ends
    std::map<std::string, Value> values;
};

// How deep this thread is in batches (the director's frames); writes made inside one reach the disk
// together when the outermost batch ends.
thread_local int tBatchDepth = 0;

Store& store()
{
    static Store s;
    return s;
}

// ----- conversions between stored and asked-for types -----

// The bits of a float or double, for comparing them exactly (libc++ 13, the browser build's, has
// no std::bit_cast).
template <class Bits, class Floating> Bits bitsOf(Floating value)
{
    static_assert(sizeof(Bits) == sizeof(Floating));
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reads `s` as a decimal number, all of it: no leading space, no '+', no hexadecimal; a value out
// of the double's range is no number. libc++ before 17 (the browser build's) has no floating-point
// std::from_chars, so there strtod reads it under the same rules.
bool parseWholeNumber(const std::string& s, double& out)
{
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0])) || s[0] == '+') return false;
    const size_t digits = s[0] == '-' ? 1 : 0;
    if (s.size() > digits + 1 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X')) return false;
    if (s.size() > digits && std::isspace(static_cast<unsigned char>(s[digits]))) return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(s.c_str(), &end);
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    out = parsed;
    return true;
#else
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
#endif
}

double asNumber(const Value& v)
{
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    if (const auto* i = std::get_if<int>(&v)) return *i;
    if (const auto* f = std::get_if<float>(&v)) return *f;
    if (const auto* d = std::get_if<double>(&v)) return *d;
    double parsed = 0.0;
    return parseWholeNumber(std::get<std::string>(v), parsed) ? parsed : 0.0;
}

int toInt(double d)
{
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(d);
}

float toFloat(double d)
{
    const double max = std::numeric_limits<float>::max();
    if (d > max) return std::numeric_limits<float>::infinity();
    if (d < -max) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

bool sameValue(const Value& a, const Value& b)
{
    if (a.index() != b.index()) return false;
    // Compare floating values bit by bit so that a NaN or a change of sign of zero still counts.
    if (const auto* f = std::get_if<float>(&a)) return bitsOf<uint32_t>(*f) == bitsOf<uint32_t>(std::get<float>(b));
    if (const auto* d = std::get_if<double>(&a)) return bitsOf<uint64_t>(*d) == bitsOf<uint64_t>(std::get<double>(b));
    return a == b;
}

// ----- the file format -----

json numberToJson(double d)
{
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    return d;
}

bool numberFromJson(const json& j, double& out)
{
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    if (!j.is_string()) return false;
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "nan")
        out = std::numeric_limits<double>::quiet_NaN();
    else if (s == "inf")
        out = std::numeric_limits<double>::infinity();
    else if (s == "-inf")
        out = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

json valueToJson(const Value& v)
{
    json entry;
    entry["type"] = kTypeNames[v.index()];
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                entry["value"] = numberToJson(static_cast<double>(x));
            else
                entry["value"] = x;
        },
        v);
    return entry;
}

bool valueFromJson(const json& entry, Value& out)
{
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) return false;
    const json& type = entry["type"];
    const json& value = entry["value"];
    if (!type.is_string()) return false;
    const std::string& name = type.get_ref<const std::string&>();
    double number = 0.0;
    if (name == "bool" && value.is_boolean())
        out = value.get<bool>();
    else if (name == "int" && value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
             value <= std::numeric_limits<int>::max())
        out = value.get<int>();
    else if (name == "float" && numberFromJson(value, number))
        out = static_cast<float>(number);
    else if (name == "double" && numberFromJson(value, number))
        out = number;
    else if (name == "string" && value.is_string())
        out = value.get<std::string>();
    else
        return false;
    return true;
}

std::string serialise(const std::map<std::string, Value>& values)
{
    json root = json::object();
    for (const auto& [key, value] : values)
        root[key] = valueToJson(value);
    // Replace rather than throw on invalid UTF-8 in a key or string, so a write never fails halfway.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Parses a whole store; false (and a reason) when any part of it is not a store we wrote.
bool parse(const std::string& text, std::map<std::string, Value>& out, std::string& reason)
{
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        reason = "not valid JSON";
        return false;
    }
    if (!root.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    for (const auto& [key, entry] : root.items()) {
        Value v;
        if (!valueFromJson(entry, v)) {
            reason = "bad entry for key \"" + key + "\"";
            return false;
        }
        out.emplace(key, std::move(v));
    }
    return true;
}

// Moves an unreadable store aside without overwriting an earlier one, so no copy is ever lost.
void keepAside(const std::string& path)
{
    std::error_code ec;
    std::string aside = path + ".corrupt";
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = path + ".corrupt." + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec)
        log("Settings store: cannot move %s aside to %s: %s", path.c_str(), aside.c_str(), ec.message().c_str());
    else
        log("Settings store: kept the unreadable store as %s", aside.c_str());
}

// ----- loading and saving; the caller holds the store's mutex -----

void loadLocked(Store& s)
{
    s.values.clear();
    s.loaded = true;
    if (s.path.empty()) s.path = Files::instance()->writableDir() + kDefaultFileName;

    std::error_code ec;
    if (!std::filesystem::exists(s.path, ec)) return; // a first start: nothing stored yet

    // An unreadable file (a directory or a pipe in its place included) is moved aside like a
    // corrupt one: the next write would replace it otherwise, or fail for ever.
    std::string text, why;
    if (!Files::instance()->readFileAt(s.path, text, why)) {
        log("Settings store: cannot read %s (%s); starting empty", s.path.c_str(), why.c_str());
        keepAside(s.path);
        return;
    }

    std::map<std::string, Value> parsed;
    std::string reason;
    if (!parse(text, parsed, reason)) {
        log("Settings store: %s cannot be parsed (%s); starting empty", s.path.c_str(), reason.c_str());
        keepAside(s.path);
        return;
    }
    s.values = std::move(parsed);
}

void ensureLoadedLocked(Store& s)
{
    if (!s.loaded) loadLocked(s);
}

// ----- the writer: the settings lane of the work queue -----

// What waits for the lane: the newest copy of the store. Never destroyed, so that a write made while
// the process ends still finds it.
struct Writer {
    std::mutex mutex;
    bool pending = false; // a copy waits, and a task on the lane will write it
    std::string path;
    // The whole store as it was saved; the lane's task turns it into the file's text, so the JSON
    // is made off the caller's thread (it cost more than the rest of a tap that saves a setting).
    std::map<std::string, Value> values;
};

Writer& writer()
{
    static auto* w = new Writer();
    return *w;
}

// Whether the disk refused the last write: the store then holds changes that are only in memory.
// The next save carries them (each is the whole store); a wait for the writer tries again itself.
std::atomic<bool> gRefused{false};

void write(const std::map<std::string, Value>& values, const std::string& path)
{
    const bool written = Files::instance()->writeText(serialise(values), path);
    if (!written) log("Settings store: the change was kept in memory only; %s was not updated", path.c_str());
    gRefused = !written;
    UnsavedWork::report(DurableWriter::Settings, !written);
}

// The lane's task: writes the newest copy handed over, which covers every older one.
void writeNewest()
{
    Writer& w = writer();
    std::string path;
    std::map<std::string, Value> values;
    {
        std::lock_guard lock(w.mutex);
        if (!w.pending) return;
        w.pending = false;
        path = std::move(w.path);
        values = std::move(w.values);
    }
    write(values, path);
}

void waitForWriter()
{
    WorkQueue::instance()->drain(Lane::Settings);
}

void handToWriter(const std::string& path, std::map<std::string, Value> values)
{
    Writer& w = writer();
    {
        std::lock_guard lock(w.mutex);
        const bool taskWaiting = w.pending;
        w.path = path;
        w.values = std::move(values);
        w.pending = true;
        if (taskWaiting) return; // the task on its way writes this copy instead
    }
    WorkQueue::instance()->post(Lane::Settings, writeNewest);
}

void saveLocked(Store& s)
{
    s.dirty = false;
    handToWriter(s.path, s.values);
}

void set(const char* key, Value value)
{
    if (!key) {
        log("Settings store: ignoring a write with no key");
        return;
    }
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    auto [it, inserted] = s.values.try_emplace(key, value);
    if (!inserted) {
        if (sameValue(it->second, value)) return;
        it->second = std::move(value);
    }
    if (tBatchDepth > 0)
        s.dirty = true;
    else
        saveLocked(s);
}

void erase(const char* key)
{
    if (!key) return;
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    if (s.values.erase(key) == 0) return;
    if (tBatchDepth > 0)
        s.dirty = true;
    else
        saveLocked(s);
}

// The stored value of `key` given to `convert`, or `absent` when there is none.
template <typename T, typename Convert> T get(const char* key, T absent, Convert convert)
{
    if (!key) return absent;
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    const auto it = s.values.find(key);
    return it == s.values.end() ? absent : convert(it->second);
}

} // namespace

SettingsStore* SettingsStore::instance()
{
    static SettingsStore instance;
    return &instance;
}

void SettingsStore::useFile(const std::string& path)
{
    waitForWriter(); // what the old file was handed reaches it first
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.path = path;
    loadLocked(s);
}

const std::string& SettingsStore::filePath() const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ensureLoadedLocked(s);
    return s.path;
}

bool SettingsStore::getBool(const char* key)
{
    return get(key, false, [](const Value& v) {
        if (const auto* b = std::get_if<bool>(&v)) return *b;
        if (const auto* str = std::get_if<std::string>(&v)) return *str == "true" || asNumber(v) != 0.0;
        return asNumber(v) != 0.0;
    });
}

int SettingsStore::getInt(const char* key)
{
    return get(key, 0, [](const Value& v) {
        if (const auto* i = std::get_if<int>(&v)) return *i;
        return toInt(asNumber(v));
    });
}

float SettingsStore::getFloat(const char* key)
{
    return get(key, 0.0f, [](const Value& v) {
        if (const auto* f = std::get_if<float>(&v)) return *f;
        return toFloat(asNumber(v));
    });
}

double SettingsStore::getDouble(const char* key)
{
    return get(key, 0.0, [](const Value& v) { return asNumber(v); });
}

std::string SettingsStore::getString(const char* key)
{
    return get(key, std::string(), [](const Value& v) {
        if (const auto* str = std::get_if<std::string>(&v)) return *str;
        return std::string();
    });
}

void SettingsStore::setBool(const char* key, bool value)
{
    set(key, value);
}
void SettingsStore::setInt(const char* key, int value)
{
    set(key, value);
}
void SettingsStore::setFloat(const char* key, float value)
{
    set(key, value);
}
void SettingsStore::setDouble(const char* key, double value)
{
    set(key, value);
}
void SettingsStore::setString(const char* key, const std::string& value)
{
    set(key, value);
}

bool SettingsStore::has(const char* key)
{
    return get(key, false, [](const Value&) { return true; });
}

void SettingsStore::remove(const char* key)
{
    erase(key);
}

void SettingsStore::flush()
{
    if (tBatchDepth > 0) return; // the batch's end writes
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (s.dirty) saveLocked(s);
}

void SettingsStore::waitUntilWritten()
{
    waitForWriter();
    if (!gRefused) return;
    // The disk refused the last write and nothing has been saved since: the whole store is tried
    // again now (going to the background, leaving), so it is not left to a save that may not come.
    {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        saveLocked(s);
    }
    waitForWriter();
}

void SettingsStore::beginBatch()
{
    ++tBatchDepth;
}

void SettingsStore::endBatch()
{
    if (tBatchDepth == 0 || --tBatchDepth > 0) return;
    flush();
}

} // namespace engine
