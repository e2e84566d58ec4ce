// Late-bound members from one table, and event sinks called in advise order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/event_sinks.h"

namespace kv::com {
namespace {

// Drives late-bound calls from a name or an id through a DispatchTable to a handler, and checks
// how events reach several sinks. Pump and Sink each supply one static table whose handlers get
// the object, the arguments and a result slot. Invoke picks the handler by id and call kind, and
// the handler's HRESULT comes back to the caller. EventSinks sends an event id with its arguments
// into the tables of the advised objects, and a shared log shows which sinks ran and in what
// order.
class IPump : public IDispatch {
 public:
  static constexpr IID kIid = Guid::Parse("{0A0B0C0D-1111-2222-3333-444455556666}");
};

// A pump with a name, a speed, levels by index, a start method and a reading into an out
// argument.
class Pump : public DispatchObject<Pump, IPump> {
 public:
  std::u16string name = u"P1";
  double speed = 0;
  std::vector<std::int32_t> levels{10, 20, 30};
  std::vector<std::int32_t> starts;

  static const DispatchTable<Pump>& Table() {
    // Built once, on the first call, and shared by the pumps. The handlers therefore capture
    // nothing and work on the object passed to them.
    static const DispatchTable<Pump> table = [] {
      DispatchTable<Pump> t;
      t.Property(
          1, u"Name", [](Pump& p, const DispatchArgs&, Variant* r) {
            *r = Variant::String(Bstr(p.name));
            return S_OK;
          },
          [](Pump& p, const DispatchArgs& a, Variant*) {
            // Converts into a local first, so a value that is no string leaves the old name in
            // place.
            Bstr s;
            if (HRESULT hr = a.String(a.ValueIndex(), &s); Failed(hr)) return hr;
            p.name = s.Text();
            return S_OK;
          });
      t.Property(
          2, u"Speed", [](Pump& p, const DispatchArgs&, Variant* r) {
            *r = Variant::R8(p.speed);
            return S_OK;
          },
          [](Pump& p, const DispatchArgs& a, Variant*) { return a.Double(a.ValueIndex(), &p.speed); });
      t.Method(3, u"Start", 1, [](Pump& p, const DispatchArgs& a, Variant* r) {
        std::int32_t rate = 0;
        if (HRESULT hr = a.Int32(0, &rate); Failed(hr)) return hr;
        // Tested before the push, so a refused rate leaves no trace in starts.
        if (rate <= 0) return static_cast<HRESULT>(-1113);  // an engine error passes through
        p.starts.push_back(rate);
        *r = Variant::Bool(true);
        return S_OK;
      });
      // The empty braces stand where the other properties have a setter, which makes this one
      // read-only. The final 1 is the number of index arguments a read takes.
      t.Property(4, u"Levels", [](Pump& p, const DispatchArgs& a, Variant* r) {
        std::int32_t i = 0;
        if (HRESULT hr = a.Int32(0, &i); Failed(hr)) return hr;
        // The sign is tested while the index is still signed; cast to size_t, -1 would become a
        // huge value.
        if (i < 0 || i >= static_cast<std::int32_t>(p.levels.size())) return static_cast<HRESULT>(-1111);
        *r = Variant::I4(p.levels[static_cast<size_t>(i)]);
        return S_OK;
      }, {}, 1);
      t.Method(5, u"ReadLevel", 2, [](Pump& p, const DispatchArgs& a, Variant*) {
        std::int32_t i = 0;
        if (HRESULT hr = a.Int32(0, &i); Failed(hr)) return hr;
        // The level goes back through the caller's by-reference argument 1, not through the result
        // slot. Out's own HRESULT is returned, so an argument that is no reference fails the call.
        return a.Out(1, Variant::I4(p.levels.at(static_cast<size_t>(i))));
      });
      return t;
    }();
    return table;
  }
};

struct PumpFixture : ::testing::Test {
  ComPtr<Pump> pump = ComPtr<Pump>::Adopt(new Pump);
  IDispatch* dispatch() { return pump.get(); }
};

TEST_F(PumpFixture, NamesGiveIdsIgnoringCase) {
  struct Case {
    std::u16string name;
    HRESULT hr;
    DISPID id;
  } cases[] = {{u"Speed", S_OK, 2}, {u"speed", S_OK, 2}, {u"STARTS", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
               {u"levels", S_OK, 4}, {u"", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}};
  for (const Case& c : cases) {
    // A value that no row expects, so a failed lookup is seen to write DISPID_UNKNOWN.
    DISPID id = 99;
    EXPECT_EQ(dispatch()->GetIDOfName(c.name, &id), c.hr);
    EXPECT_EQ(id, c.id);
  }
}

TEST_F(PumpFixture, PropertiesAndMethodsByIdAndByName) {
  EXPECT_EQ(PutProperty(dispatch(), 1, Variant::String(Bstr(u"泵2"))), S_OK);
  EXPECT_EQ(pump->name, u"泵2");
  Variant result;
  EXPECT_EQ(GetProperty(dispatch(), 1, &result), S_OK);
  EXPECT_EQ(result.AsString().Text(), u"泵2");
  // The setter reads its value with Double, so the text "12.5" arrives as the number 12.5.
  EXPECT_EQ(InvokeByName(dispatch(), u"speed", dispatch::kPropertyPut, {Variant::String(Bstr(u"12.5"))}, nullptr),
            S_OK);
  EXPECT_EQ(pump->speed, 12.5);
  // A host may ask for a method or a getter at once.
  EXPECT_EQ(dispatch()->Invoke(2, dispatch::kMethod | dispatch::kPropertyGet, {}, &result, nullptr), S_OK);
  EXPECT_EQ(result.AsR8(), 12.5);
  EXPECT_EQ(CallMethod(dispatch(), 3, {Variant::R8(2.5)}, &result), S_OK);  // coerced, halves to even
  EXPECT_EQ(pump->starts, std::vector<std::int32_t>{2});
  EXPECT_EQ(result.AsBool(), VARIANT_TRUE);
  // The 16-bit index 2 is converted to 32 bits by the handler and picks the third level, 30.
  EXPECT_EQ(GetProperty(dispatch(), 4, &result, {Variant::I2(2)}), S_OK);
  EXPECT_EQ(result.AsI4(), 30);
  std::int32_t level = 0;
  EXPECT_EQ(CallMethod(dispatch(), 5, {Variant::I4(1), Variant::ByRef(VT_I4, &level)}), S_OK);
  EXPECT_EQ(level, 20);
}

TEST_F(PumpFixture, BadCallsGetTheirErrors) {
  struct Case {
    const char* name;
    DISPID id;
    std::uint16_t kinds;
    std::vector<Variant> args;
    HRESULT hr;
    // Arguments count from 0 as written in the call, so a bad second argument reports 1. Wrong
    // counts and a member's own errors leave the value alone.
    unsigned argError;  // 99: untouched
  } cases[] = {
      {"unknown id", 77, dispatch::kMethod, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"put of a read-only property", 4, dispatch::kPropertyPut, {Variant::I4(0), Variant::I4(1)},
       DISP_E_MEMBERNOTFOUND, 99},
      {"a property called as a method only", 2, dispatch::kMethod, {}, DISP_E_MEMBERNOTFOUND, 99},
      {"too few arguments", 3, dispatch::kMethod, {}, DISP_E_BADPARAMCOUNT, 99},
      {"too many arguments", 3, dispatch::kMethod, {Variant::I4(1), Variant::I4(2)}, DISP_E_BADPARAMCOUNT, 99},
      {"an argument that does not convert", 3, dispatch::kMethod, {Variant::String(Bstr(u"fast"))},
       DISP_E_TYPEMISMATCH, 0},
      {"the member's own error", 3, dispatch::kMethod, {Variant::I4(0)}, -1113, 99},
      {"an index out of range", 4, dispatch::kPropertyGet, {Variant::I4(3)}, -1111, 99},
      {"an out argument that is no reference", 5, dispatch::kMethod, {Variant::I4(0), Variant::I4(0)},
       DISP_E_TYPEMISMATCH, 1},
  };
  for (Case& c : cases) {
    unsigned argError = 99;
    Variant result = Variant::I4(5);
    EXPECT_EQ(dispatch()->Invoke(c.id, c.kinds, c.args, &result, &argError), c.hr) << c.name;
    EXPECT_EQ(argError, c.argError) << c.name;
  }
  // Three rows pass a wrong argument count to Start, or one it cannot convert, and one passes rate
  // 0; none of them may get as far as the push.
  EXPECT_TRUE(pump->starts.empty());
  EXPECT_EQ(CallMethod(nullptr, 3), E_POINTER);
}

// A sink that writes its name and the event's first argument into a shared log, and can
// run an action while it handles an event.
class Sink : public DispatchObject<Sink, IDispatch> {
 public:
  Sink(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  // Left empty in most sinks; the handler runs it only when it is set.
  std::function<void()> during;
  static const DispatchTable<Sink>& Table() {
    static const DispatchTable<Sink> table = [] {
      DispatchTable<Sink> t;
      t.Method(4, u"OnSelectChange", 0, [](Sink& s, const DispatchArgs&, Variant*) {
        // Logged before the action runs, so the entry is there whatever the action does to the
        // sinks.
        s.log_->push_back(s.name_);
        if (s.during) s.during();
        return S_OK;
      });
      t.Method(19, u"OnKeyDown", 1, [](Sink& s, const DispatchArgs& a, Variant*) {
        // Raw skips the conversion that Int32 would do, so the event has to be fired with an I4
        // argument.
        s.log_->push_back(s.name_ + " " + std::to_string(a.Raw(0).AsI4()));
        return S_OK;
      });
      return t;
    }();
    return table;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(EventSinks, EventsReachTheSinksInAdviseOrder) {
  std::vector<std::string> log;
  auto a = ComPtr<Sink>::Adopt(new Sink("a", &log));
  auto b = ComPtr<Sink>::Adopt(new Sink("b", &log));
  auto c = ComPtr<Sink>::Adopt(new Sink("c", &log));
  EventSinks sinks(Guid::Parse("{12345678-1234-1234-1234-123456789ABC}"));
  std::uint32_t ca = 0, cb = 0, cc = 0;
  // Advised as c, a, b, an order that matches neither the names nor the creation, so the log can
  // only follow the advise order.
  ASSERT_EQ(sinks.Advise(c.get(), &cc), S_OK);
  ASSERT_EQ(sinks.Advise(a.get(), &ca), S_OK);
  ASSERT_EQ(sinks.Advise(b.get(), &cb), S_OK);
  EXPECT_EQ(cc, 1u);
  EXPECT_EQ(ca, 2u);
  // One reference is the test's own and the other was taken by Advise.
  EXPECT_EQ(c->RefCount(), 2u);
  sinks.Fire(19, {Variant::I4(113)});
  EXPECT_EQ(log, (std::vector<std::string>{"c 113", "a 113", "b 113"}));
  EXPECT_EQ(sinks.Unadvise(ca), S_OK);
  EXPECT_EQ(sinks.Unadvise(ca), CONNECT_E_NOCONNECTION);
  std::uint32_t again = 0;
  sinks.Advise(a.get(), &again);
  EXPECT_EQ(again, 4u);  // cookies are never given twice
  log.clear();
  sinks.Fire(19, {Variant::I4(1)});
  // Advising again puts a at the end; it does not get its old place back.
  EXPECT_EQ(log, (std::vector<std::string>{"c 1", "b 1", "a 1"}));
  EXPECT_EQ(sinks.Advise(nullptr, &again), E_POINTER);
}

TEST(EventSinks, SinksChangedWhileAnEventRuns) {
  std::vector<std::string> log;
  auto a = ComPtr<Sink>::Adopt(new Sink("a", &log));
  auto b = ComPtr<Sink>::Adopt(new Sink("b", &log));
  auto late = ComPtr<Sink>::Adopt(new Sink("late", &log));
  EventSinks sinks(IDispatch::kIid);
  std::uint32_t ca = 0, cb = 0, cl = 0;
  sinks.Advise(a.get(), &ca);
  sinks.Advise(b.get(), &cb);
  // a drops b and advises late: b is not called any more, late only from the next event.
  a->during = [&] {
    // b is still waiting for its turn in this event, so removing it here must also cancel that
    // call.
    sinks.Unadvise(cb);
    sinks.Advise(late.get(), &cl);
    a->during = nullptr;
  };
  sinks.Fire(4);
  // Holds neither b, dropped before its turn, nor late, which joined after the event had started.
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  sinks.Fire(4);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "late"}));
  {
    EventSinks scoped(IDispatch::kIid);
    std::uint32_t cookie = 0;
    scoped.Advise(b.get(), &cookie);
    EXPECT_EQ(b->RefCount(), 2u);
  }
  EXPECT_EQ(b->RefCount(), 1u);  // the sinks let go of their references
}

}  // namespace
}  // namespace kv::com
