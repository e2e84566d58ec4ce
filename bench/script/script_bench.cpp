// Script language loops beside the same loops in Lua 5.4. The Lua side runs the loop in a
// lua5.4 process that measures itself with os.clock, so its start-up is not counted; each
// pair reports its time per run, and our time over Lua's is the ratio of the two.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"

extern char** environ;

namespace {

using namespace vx;

const char16_t* kWhile = u"i = 0\nWHILE i < 1000000\ni = i + 1\nWEND";
const char16_t* kConcat = u"s = ''\ni = 0\nWHILE i < 10000\ns = s + 'x'\ni = i + 1\nWEND";
const char16_t* kFibCall = u"RETURN Fib(20)";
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

void RunScript(benchmark::State& state, const char16_t* text) {
    Setup();
    for (auto _ : state) {
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"bench", nullptr, nullptr);
        if (engine.Run(text, nullptr, &locals, &result) != 0) state.SkipWithError("script failed");
        benchmark::DoNotOptimize(result.payload.bits);
    }
}

// Runs a Lua chunk that prints the seconds its loop took.
double LuaSeconds(const std::string& loop) {
    std::string code = "local t0 = os.clock()\n" + loop + "\nio.write(os.clock() - t0)";
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>("lua5.4"), const_cast<char*>("-e"), code.data(), nullptr};
    pid_t pid;
    int rc = posix_spawnp(&pid, "lua5.4", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[64];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return out.empty() ? -1 : std::strtod(out.c_str(), nullptr);
}

void RunLua(benchmark::State& state, const std::string& loop) {
    for (auto _ : state) {
        double s = LuaSeconds(loop);
        if (s < 0) {
            state.SkipWithError("lua5.4 not available");
            break;
        }
        state.SetIterationTime(s);
    }
}

void BM_Script_While(benchmark::State& s) { RunScript(s, kWhile); }
void BM_Lua_While(benchmark::State& s) { RunLua(s, "local i = 0 while i < 1000000 do i = i + 1 end"); }
void BM_Script_Concat(benchmark::State& s) { RunScript(s, kConcat); }
void BM_Lua_Concat(benchmark::State& s) { RunLua(s, "local s = '' local i = 0 while i < 10000 do s = s .. 'x' i = i + 1 end"); }
void BM_Script_Fib20(benchmark::State& s) { RunScript(s, kFibCall); }
void BM_Lua_Fib20(benchmark::State& s) {
    RunLua(s, "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end local r = fib(20)");
}

// 10^5 evaluations of a member path, each a fresh engine reading the text, as the editor's
// property reads do; Lua compiles and runs the same path text each time.
void BM_Script_Path(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            VxScriptTable locals;
            VxScriptValue result;
            VxScriptEngine engine(nullptr, u"bench", nullptr, nullptr);
            engine.Evaluate(u"pt.x", nullptr, &locals, &result);
            benchmark::DoNotOptimize(result.payload.bits);
        }
    }
}
void BM_Lua_Path(benchmark::State& s) {
    RunLua(s, "pt = {x = 1} for i = 1, 100000 do local v = load('return pt.x')() end");
}

BENCHMARK(BM_Script_While)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_While)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Concat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Concat)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Fib20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Fib20)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_Path)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Path)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
