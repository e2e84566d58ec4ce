// Script language workloads beside the same programs in Lua 5.4, embedded in this process.
// Each row runs its two sides alternately, one run of each per round, so both see the same
// machine load; a round's script run reads its text as the engine does for a handler that
// runs again (fresh engine, the text's tokens cached from the run before), a round's Lua run
// compiles its chunk and runs it. The reported time is the script side's median; the
// counters give both medians and their ratio (script over Lua). The cold string row runs
// each side as the first work of a fresh process (this program started again), where the
// heap has not grown yet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"

#include <unistd.h>

namespace {

using namespace vx;
using Clock = std::chrono::steady_clock;

struct Row {
    const char16_t* script;
    const char* lua;
};

// ORDER: the rows of the benchmarks registered at the end.
const Row kArithmetic = {
    u"i = 0\nx = 0\nWHILE i < 1000000\nx = i * 2 + 1\ni = i + 1\nWEND\nRETURN x",
    "local i, x = 0, 0 while i < 1000000 do x = i * 2 + 1 i = i + 1 end return x"};
const Row kFib = {
    u"RETURN Fib(27)",
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(27)"};
const Row kArray = {
    u"a = Array(1000000)\ni = 0\nWHILE i < 1000000\na[i] = i\ni = i + 1\nWEND\n"
    u"s = 0\ni = 0\nWHILE i < 1000000\ns = s + a[i]\ni = i + 1\nWEND\nRETURN s",
    "local a = {} local i = 0 while i < 1000000 do a[i + 1] = i i = i + 1 end "
    "local s = 0 i = 0 while i < 1000000 do s = s + a[i + 1] i = i + 1 end return s"};
const Row kConcat = {
    u"s = ''\ni = 0\nWHILE i < 100000\ns = s + 'x'\ni = i + 1\nWEND\nRETURN Len(s)",
    "local s = '' local i = 0 while i < 100000 do s = s .. 'x' i = i + 1 end return #s"};
const char16_t* kFibBody = u"IF n < 2\nRETURN n\nEND IF\nRETURN Fib(n - 1) + Fib(n - 2)";

// A class with one plain member, so "pt.x" walks a member lookup as a property path does.
class PointClass : public VxScriptClass {
public:
    PointClass() : VxScriptClass(kVxClassPoint) {
        int32_t one = 1;
        x_ = new VxScriptValue(u"x", &one, kVxInt);
    }
    ~PointClass() override { VxScriptValue::Delete(x_); }
    VxScriptValue* Lookup(void*, const char16_t* name, bool, bool*) override {
        return VxCompareNames(name, u"X") == 0 ? x_ : nullptr;
    }
    void FreeObject(void*) override {}
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }

private:
    VxScriptValue* x_;
};

void Setup() {
    static bool done = [] {
        VxScriptHooksInUse().reportError = [](VxDocument*, std::u16string_view) {};
        RegisterScriptBuiltins();
        auto* fn = new VxScriptFunction;
        fn->params = VxAllocString(std::u16string_view(u"n\0", 2));
        fn->body = VxAllocString(kFibBody);
        VxScriptGlobals().Add(new VxScriptValue(u"Fib", fn, kVxFunction, true, true));
        static PointClass points;
        VxRegisterScriptClass(&points);
        static int point = 0;
        VxScriptGlobals().Add(new VxScriptValue(u"pt", &point, kVxObjectBase + kVxClassPoint));
        return true;
    }();
    (void)done;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One run of the script side; false when the script failed.
bool RunScript(const char16_t* text, double* seconds) {
    Clock::time_point t0 = Clock::now();
    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(nullptr, u"bench", nullptr, nullptr);
    int rc = engine.Run(text, nullptr, &locals, &result);
    benchmark::DoNotOptimize(result.payload.bits);
    *seconds = Seconds(t0);
    return rc == 0;
}

// One run of the Lua side: compile the chunk, run it.
bool RunLua(lua_State* L, const char* chunk, double* seconds) {
    Clock::time_point t0 = Clock::now();
    bool ok = luaL_loadstring(L, chunk) == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK;
    *seconds = Seconds(t0);
    lua_settop(L, 0);
    return ok;
}

void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& lua) {
    double a = Median(ours), b = Median(lua);
    state.counters["script_ms"] = a * 1e3;
    state.counters["lua_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? a / b : 0;
}

void RunRow(benchmark::State& state, const Row& row) {
    Setup();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::vector<double> ours, lua;
    for (auto _ : state) {
        double s = 0, l = 0;
        if (!RunScript(row.script, &s)) {
            state.SkipWithError("script failed");
            break;
        }
        if (!RunLua(L, row.lua, &l)) {
            state.SkipWithError("lua chunk failed");
            break;
        }
        state.SetIterationTime(s);
        ours.push_back(s);
        lua.push_back(l);
    }
    lua_close(L);
    Report(state, ours, lua);
}

// --- a fresh process's first string build ----------------------------------------------
// Started with this variable set to "script" or "lua", the program runs that side of the
// string row once in place of the cold row (the only one it runs), prints its seconds and
// ends.
constexpr const char* kColdSide = "KV_BENCH_COLD_SIDE";

// The child's side: runs it, prints its seconds, ends the process.
[[noreturn]] void RunColdSide(const char* side) {
    double seconds = -1;
    if (std::strcmp(side, "lua") == 0) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        if (!RunLua(L, kConcat.lua, &seconds)) seconds = -1;
        lua_close(L);
    } else {
        Setup();
        if (!RunScript(kConcat.script, &seconds)) seconds = -1;
    }
    std::printf("%.9f\n", seconds);
    std::fflush(stdout);
    std::_Exit(0);
}

// Seconds of one side's run in a fresh process; negative when it failed.
double ColdRun(const char* side) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    std::string command = std::string(kColdSide) + "=" + side + " '" + self +
                          "' --benchmark_filter='^BM_StringBuild100kCold/'";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    double seconds = -1;
    if (std::fscanf(child, "%lf", &seconds) != 1) seconds = -1;
    pclose(child);
    return seconds;
}

// The string row's first run in fresh processes beside the warm median of the same
// process, both beside Lua: warm_ms from runs in this process, cold over warm is what the
// heap's first growth costs.
void BM_StringBuild100kCold(benchmark::State& state) {
    if (const char* side = std::getenv(kColdSide)) RunColdSide(side);
    Setup();
    std::vector<double> ours, lua, warm;
    for (auto _ : state) {
        double s = ColdRun("script"), l = ColdRun("lua");
        if (s < 0 || l < 0) {
            state.SkipWithError("cold run failed");
            break;
        }
        double w = 0;
        if (!RunScript(kConcat.script, &w)) {
            state.SkipWithError("script failed");
            break;
        }
        state.SetIterationTime(s);
        ours.push_back(s);
        lua.push_back(l);
        warm.push_back(w);
    }
    Report(state, ours, lua);
    state.counters["warm_ms"] = Median(warm) * 1e3;
    state.counters["cold_over_warm"] = Median(warm) > 0 ? Median(ours) / Median(warm) : 0;
}

void BM_Arithmetic1M(benchmark::State& s) { RunRow(s, kArithmetic); }
void BM_Fib27(benchmark::State& s) { RunRow(s, kFib); }
void BM_ArrayFillSum1M(benchmark::State& s) { RunRow(s, kArray); }
void BM_StringBuild100k(benchmark::State& s) { RunRow(s, kConcat); }

// 10^5 evaluations of a member path, each a fresh engine reading the text, as the editor's
// property reads do; Lua compiles and runs the same path text each time.
void BM_MemberPath100k(benchmark::State& state) {
    Setup();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "pt = {x = 1}");
    std::vector<double> ours, lua;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < 100000; ++i) {
            VxScriptTable locals;
            VxScriptValue result;
            VxScriptEngine engine(nullptr, u"bench", nullptr, nullptr);
            engine.Evaluate(u"pt.x", nullptr, &locals, &result);
            benchmark::DoNotOptimize(result.payload.bits);
        }
        double s = Seconds(t0);
        t0 = Clock::now();
        for (int i = 0; i < 100000; ++i) {
            luaL_loadstring(L, "return pt.x");
            lua_pcall(L, 0, 1, 0);
            lua_settop(L, 0);
        }
        double l = Seconds(t0);
        state.SetIterationTime(s);
        ours.push_back(s);
        lua.push_back(l);
    }
    lua_close(L);
    Report(state, ours, lua);
}

BENCHMARK(BM_Arithmetic1M)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib27)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayFillSum1M)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuild100k)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuild100kCold)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberPath100k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
