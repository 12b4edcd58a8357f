// Compiled-code images: every WyxPascal case runs the same from its image in a fresh unit,
// member references rebind by name in a registry built in another order, implicit classes
// are registered again, and damaged or crafted images are refused with the engine's texts
// (leaving the unit cleared) before anything can bind or run them.
#include "engine/compiler/image_format.h"
#include "engine/compiler/image_symbols.h"
#include "engine/values/host_objects.h"
#include "engine/values/object_ref.h"
#include "languages/wyxpascal/tests/codegen_test_support.h"

#include <gtest/gtest.h>

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <string>

namespace {

using langtest::Thrown;

// Makes all line ends CR LF, whatever the file on disk has. Going through plain line feeds first
// keeps an existing CR LF from becoming CR CR LF. An unreadable file gives an empty text.
QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  QString s = QString::fromUtf8(f.readAll());
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Turns a result or an error into one comparable text. The "ok: " prefix keeps a script that
// returns a text from being confused with one that fails, and an error has its class name in
// front.
QString RunOutcome(wyxtest::Unit& u) {
  try {
    return QStringLiteral("ok: ") + VarToStr(u.Run());
  } catch (const Exception& e) {
    return e.ClassName() + QStringLiteral(": ") + e.Message();
  }
}

// The source position of each instruction in code order, to compare the instruction list of an
// original with that of its reloaded copy.
std::vector<qint32> Positions(const TwsScript& s) {
  std::vector<qint32> r;
  for (const TSimplifiedCode* c = s.Code().First(); c; c = c->Next) r.push_back(c->vDebugInfo);
  return r;
}

QStringList RoutineNames(const TwsScript& s) {
  QStringList names;
  s.ScriptInfo().Routines().GetNames(names);
  return names;
}

// Offsets of the parts of an image, read the way the loader reads it.
struct Layout {
  qint32 ClassRefs = 0, UsedUnits = 0, SymbolSize = 0;
  qsizetype CodeStart = 0;
  std::vector<qsizetype> Records;  // offsets of the instruction records
};

// Reads four bytes in a fixed byte order, whatever the platform's own is; the caller must see to
// it that at + 4 is within the array.
qint32 I32At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint32>(b.constData() + at); }

// Walks the parts in file order, because the start of each part after the header depends on the
// counts and lengths found before it. It doesn't check those numbers, so it is meant for images
// just written by a unit, not for damaged ones.
Layout Parse(const QByteArray& image) {
  Layout l;
  l.ClassRefs = I32At(image, 52);
  l.UsedUnits = I32At(image, 56);
  l.SymbolSize = I32At(image, 60);
  qsizetype at = wsimage::kHeaderSize;
  // Texts are stored at two bytes a character. A class reference carries three of them, with their
  // lengths at 12, 16 and 24 within its fixed part; a used unit carries one.
  for (int i = 0; i < l.ClassRefs; ++i)
    at += wsimage::kClassRefSize + 2 * (I32At(image, at + 12) + I32At(image, at + 16) + I32At(image, at + 24));
  for (int i = 0; i < l.UsedUnits; ++i) at += wsimage::kUsedUnitSize + 2 * I32At(image, at);
  at += l.SymbolSize;
  l.CodeStart = at;
  // One odd byte at the end isn't a record, hence the minus 1; the loader ignores it too.
  while (at < image.size() - 1) {
    l.Records.push_back(at);
    // A record is its fixed part followed by two texts, whose lengths are its first two integers.
    at += wsimage::kInstructionSize + 2 * (I32At(image, at) + I32At(image, at + 4));
  }
  return l;
}

void PutI32(QByteArray& b, qsizetype at, qint32 v) { qToLittleEndian<qint32>(v, b.data() + at); }

// The opcode is one byte at offset 8, behind the two text lengths. The index returned is the
// instruction number that the loader's messages cite; -1 means the operation doesn't occur, which
// callers rule out before patching.
int FirstRecordOf(const QByteArray& image, const Layout& l, TInstruction op) {
  for (size_t i = 0; i < l.Records.size(); ++i)
    if (quint8(image.at(l.Records[i] + 8)) == op) return int(i);
  return -1;
}

// Holds what the tests below need to find: jumps, a by-reference argument, global and local access
// and a try block. Total is 1 after Bump, 5 after adding Twice(2) = 4, 6 after Bump and 14 after
// adding Twice(4) = 8; the finally part makes it 140.
const char* const kProgram =
    "var Total, Names;\r\n"
    "function Twice(x);\r\nbegin\r\n  Result := x * 2;\r\nend;\r\n"
    "procedure Bump(var n);\r\nbegin\r\n  n := n + 1;\r\nend;\r\n"
    "var i;\r\nbegin\r\n  Total := 0;\r\n  for i := 1 to 4 do\r\n    if i mod 2 = 0 then Total := Total + Twice(i) else Bump(Total);\r\n"
    "  try\r\n    Names := 'a' + 'b';\r\n  finally\r\n    Total := Total * 10;\r\n  end;\r\n  Result := Total;\r\nend.";

// A compiled program and its image.
struct Compiled {
  wyxtest::Unit u{QString::fromLatin1(kProgram)};
  QByteArray image;
  Compiled() {
    u.Compile();
    image = u.unit->SaveCodeToStream();
  }
};

TEST(CompiledImage, EveryLanguageCaseRunsTheSameFromItsImage) {
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/languages/wyxpascal/tests/cases"));
  const QStringList files = dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  int loaded = 0;
  for (const QString& file : files) {
    wyxtest::Unit original(ReadText(dir.filePath(file)));
    try {
      original.Compile();
    } catch (const Exception&) {
      continue;  // a case about a compile error has no image
    }
    const QByteArray image = original.unit->SaveCodeToStream();
    const std::string name = file.toStdString();
    ASSERT_TRUE(image.startsWith(QByteArray("z\0o\0D\0", 6))) << name;
    // Scripts that end in a run-time error count as well: class name and message have to match
    // after the reload.
    const QString expected = RunOutcome(original);

    // The copy has no source text, so what it runs can come only from the image.
    wyxtest::Unit copy{QString()};
    copy.unit->LoadCodeFromStream(image);
    EXPECT_TRUE(copy.unit->Compiled()) << name;
    EXPECT_EQ(RoutineNames(*copy.unit), RoutineNames(*original.unit)) << name;
    EXPECT_EQ(copy.unit->ScriptInfo().Globals().Count(), original.unit->ScriptInfo().Globals().Count()) << name;
    EXPECT_EQ(copy.unit->ScriptInfo().MainRoutineName(), original.unit->ScriptInfo().MainRoutineName()) << name;
    EXPECT_EQ(copy.unit->UsedUnits().Count(), original.unit->UsedUnits().Count()) << name;
    EXPECT_EQ(Positions(*copy.unit), Positions(*original.unit)) << name;
    // Loading writes the unit's own image anew: it is the one it read.
    EXPECT_EQ(copy.unit->CodeStream(), image) << name;
    EXPECT_EQ(RunOutcome(copy).toStdString(), expected.toStdString()) << name;
    ++loaded;
  }
  // Cases that don't compile are skipped, so without this floor the test would pass even if
  // nothing compiled.
  EXPECT_GT(loaded, 30);
}

TEST(CompiledImage, SymbolInfoSurvivesWithEveryProperty) {
  Compiled c;
  wyxtest::Unit copy{QString()};
  copy.unit->LoadCodeFromStream(c.image);
  const TwsScriptInfo& a = c.u.unit->ScriptInfo();
  const TwsScriptInfo& b = copy.unit->ScriptInfo();
  ASSERT_EQ(b.Routines().Count(), a.Routines().Count());
  // Routines and variables are compared by position, so the image has to keep their order as well
  // as their properties.
  for (int i = 0; i < a.Routines().Count(); ++i) {
    const TwsRoutineInfo& ra = *a.Routines().GetItem(i);
    const TwsRoutineInfo& rb = *b.Routines().GetItem(i);
    EXPECT_EQ(rb.Name(), ra.Name());
    EXPECT_EQ(rb.IsFunction(), ra.IsFunction());
    EXPECT_EQ(rb.ArgCount(), ra.ArgCount());
    EXPECT_EQ(rb.ByRefArgMask(), ra.ByRefArgMask());
    EXPECT_EQ(rb.ResultIndex(), ra.ResultIndex());
    ASSERT_EQ(rb.Variables().Count(), ra.Variables().Count());
    for (int j = 0; j < ra.Variables().Count(); ++j) {
      EXPECT_TRUE(rb.Variables().GetItem(j)->SameDeclaration(*ra.Variables().GetItem(j))) << ra.Name().toStdString();
      EXPECT_EQ(rb.Variables().GetItem(j)->Modifier(), ra.Variables().GetItem(j)->Modifier());
    }
    // Declarations are rebuilt from the code.
    ASSERT_NE(rb.DeclarationInstruction(), nullptr);
    EXPECT_EQ(rb.DeclarationInstruction()->OpCode, inPrepare);
  }
  EXPECT_TRUE(b.RoutineByName("Bump")->IsByRefArg(0));
  EXPECT_EQ(b.CodeSize(), copy.unit->Code().Count());
  EXPECT_EQ(b.UnitName(), "Main");
  EXPECT_EQ(RunOutcome(copy), "ok: 140");
}

// The symbol block is written byte by byte; it must be exactly Qt's own CBOR encoding of the
// map it holds (the form images have always had), for every case and for texts outside ASCII.
TEST(CompiledImage, SymbolBlockIsTheCanonicalCborOfItsMap) {
  // Decodes the block and lets Qt encode it again. Equal bytes mean the writer chose the same
  // forms for numbers and lengths as Qt does; a block that decodes well but uses a longer form
  // would still fail.
  const auto canonical = [](const QByteArray& block) {
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(block, &error);
    EXPECT_EQ(error.error, QCborError::NoError);
    return value.toCbor();
  };
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/languages/wyxpascal/tests/cases"));
  int checked = 0;
  for (const QString& file : dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name)) {
    wyxtest::Unit u(ReadText(dir.filePath(file)));
    try {
      u.Compile();
    } catch (const Exception&) {
      continue;
    }
    const QByteArray block = WriteSymbolInfo(u.unit->ScriptInfo());
    EXPECT_EQ(block, canonical(block)) << file.toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 30);

  Compiled c;
  TwsScriptInfo& info = c.u.unit->ScriptInfo();
  TwsRoutineInfo* r = info.RoutineByName("Twice");
  // CBOR puts lengths up to 23 into the head byte, up to 255 into one more byte, up to 65535 into
  // two and larger ones into four, so 300, 70000 and 24 take three different forms.
  r->SetExternalDll(QString(300, u'd'));                     // a two-byte length
  r->SetExternalName(QStringLiteral("n\u00e4me \u20ac \U0001F600"));  // two-, three- and four-byte UTF-8
  r->SetResultTypeDecl(QString(70000, u'x'));                // a four-byte length
  // All 32 bits are set, so a mask handled as a signed number on the way would come back changed
  // or be encoded as negative.
  r->SetByRefArgMask(0xFFFFFFFFu);
  info.SetFormResource(QString(24, u'f'));                   // the first one-byte length
  const QByteArray block = WriteSymbolInfo(info);
  EXPECT_EQ(block, canonical(block));
  TwsScriptInfo back;
  ReadSymbolInfo(block, back);
  EXPECT_EQ(back.RoutineByName("Twice")->ExternalName(), r->ExternalName());
  EXPECT_EQ(back.RoutineByName("Twice")->ResultTypeDecl().size(), 70000);
  EXPECT_EQ(back.RoutineByName("Twice")->ByRefArgMask(), 0xFFFFFFFFu);
}

// ---- rebinding by name ----

struct Counter {
  qint64 Value = 0;
};
// Has no content: scripts only pass its address around and compare it with nil.
struct Other {};
const TwsHostClass kCounterClass(QStringLiteral("TCounter"));
const TwsHostClass kOtherClass(QStringLiteral("TOther"));
// Its address is the data pointer given with each callback; the callbacks ignore it.
int kTag = 0;
Other gOther;

void GetValue(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(static_cast<Counter*>(m->CurrentObject())->Value)); }
void SetValue(void*, TwsVirtualMachine* m) { static_cast<Counter*>(m->CurrentObject())->Value = m->GetInputArgAsInt64(0); }
void Add(void*, TwsVirtualMachine* m) {
  auto* c = static_cast<Counter*>(m->CurrentObject());
  c->Value += m->GetInputArgAsInt64(0);
  m->ReturnOutputArg(Variant(c->Value));
}
void GetOther(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(ObjectToVar(&gOther, &kOtherClass)); }

// A unit with a default instance "Counter"; `shuffled` registers unrelated classes first and
// the members in another order, `withAdd` false leaves the method Add out.
struct CounterUnit {
  Counter counter;
  wyxtest::Unit u{QString()};
  std::unique_ptr<TwsObjects> instances;
  CounterUnit(bool shuffled, bool withAdd = true) {
    // Filler classes have to be registered before the instance, because adding the instance brings
    // TCounter into the registry; this way TCounter gets another index than in the plain unit.
    if (shuffled)
      for (const char* name : {"TFirst", "TSecond", "TThird"}) u.host.Registry.Add(QLatin1String(name));
    instances = std::make_unique<TwsObjects>(&u.host.Registry);
    u.host.Instances = instances.get();
    instances->Add(&counter, QStringLiteral("Counter"), QString(), &kCounterClass);
    TwsClass* cls = u.host.Registry.ClassByName(QStringLiteral("TCounter"));
    // The definitions are wrapped so that both orders use the same ones. The plain unit registers
    // Value, Add, GetOther and the shuffled one Spare, GetOther, Add, Value, so a member index
    // from one registry means another member in the other.
    auto value = [&] { cls->DefineIntegerProp(QStringLiteral("Value"), {&GetValue, &kTag}, {&SetValue, &kTag}); };
    auto add = [&] {
      if (withAdd) cls->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, {&Add, &kTag});
    };
    auto other = [&] { cls->DefineMethod(QStringLiteral("GetOther"), 0, tkClass, &kOtherClass, {&GetOther, &kTag}); };
    if (shuffled) {
      cls->DefineIntegerProp(QStringLiteral("Spare"), {&GetValue, &kTag}, {});
      other();
      add();
      value();
    } else {
      value();
      add();
      other();
    }
  }
};

// Value goes from 5 to 7 with Add(2). The left operand is read as 7 before Add(1) raises the
// counter to 8, so the result is 7 * 10 + 8 = 78.
const char* const kCounterProgram =
    "var o;\r\nbegin\r\n  Value := 5;\r\n  Add(2);\r\n  o := GetOther;\r\n  Result := Value * 10 + Add(1);\r\nend.";

TEST(CompiledImage, MemberReferencesRebindByNameInAnotherRegistryOrder) {
  CounterUnit a(false);
  a.u.unit->SetSourceText(QString::fromLatin1(kCounterProgram));
  a.u.Compile();
  const QByteArray image = a.u.unit->SaveCodeToStream();
  EXPECT_EQ(RunOutcome(a.u), "ok: 78");

  CounterUnit b(true);
  const int before = b.u.host.Registry.Count();
  b.u.unit->LoadCodeFromStream(image);
  EXPECT_EQ(RunOutcome(b.u), "ok: 78");
  EXPECT_EQ(b.counter.Value, 8);
  // The class a method's result named only by name is registered again by the load.
  const Layout l = Parse(image);
  if (l.ClassRefs > 0) {
    EXPECT_NE(b.u.host.Registry.ClassByName(QStringLiteral("TOther")), nullptr);
    EXPECT_GE(b.u.host.Registry.Count(), before);
  }

  CounterUnit c(true, false);
  // Loading succeeds although Add is absent; the missing member is reported only when the script
  // is run.
  c.u.unit->LoadCodeFromStream(image);
  EXPECT_NE(RunOutcome(c.u).indexOf(QStringLiteral("Error in loaded compiled code: Method \"TCounter.Add\" not registered")),
            -1);
}

TEST(CompiledImage, ImplicitClassReferenceIsStoredAndChecked) {
  CounterUnit a(false);
  a.u.unit->SetSourceText(QStringLiteral("begin\r\n  Result := GetOther <> nil;\r\nend."));
  // The result class of GetOther becomes known only when the call is compiled.
  a.u.host.Registry.ClassByName(QStringLiteral("TCounter"))
      ->DefineMethod(QStringLiteral("GetOther"), 0, tkClass, &kOtherClass, {&GetOther, &kTag});
  a.u.Compile();
  const QByteArray image = a.u.unit->SaveCodeToStream();
  const Layout l = Parse(image);
  int implicitClasses = 0;
  // The flag counts as 0 or 1, so the sum is the number of implicit classes, and the image must
  // hold one reference for each.
  for (int i = 0; i < a.u.host.Registry.Count(); ++i) implicitClasses += a.u.host.Registry.GetItem(i)->IsImplicit();
  EXPECT_EQ(l.ClassRefs, implicitClasses);
  if (l.ClassRefs == 0) GTEST_SKIP() << "the compile registered no implicit class";
  // A registry whose owning entry lacks the member cannot register the class again.
  wyxtest::Unit bare{QString()};
  // This registry has no TCounter, so the member whose result type leads to the class can't be
  // found and the load stops.
  const std::string e = Thrown([&] { bare.unit->LoadCodeFromStream(image); });
  // A match at position 0 is a prefix test; what follows the fixed text may vary.
  EXPECT_EQ(e.rfind("EwsInternalError: INTERNAL ERROR\r\nError loading implicit class reference.\r\n", 0), 0u) << e;
  EXPECT_FALSE(bare.unit->Compiled());
}

// ---- refused images ----

TEST(CompiledImage, DamagedHeadersAreRefusedWithTheirTexts) {
  Compiled c;
  const Layout l = Parse(c.image);
  QByteArray version3 = c.image;
  version3[50] = 3;
  QByteArray signature = c.image;
  signature[0] = 'Z';
  QByteArray hugeCount = c.image;
  PutI32(hugeCount, 52, 0x7FFFFFFF);
  QByteArray negativeSymbols = c.image;
  PutI32(negativeSymbols, 60, -5);
  QByteArray badSymbols = c.image;
  // Reaches the symbol block only because this program has no class references and no used units,
  // so the block follows the header directly. 0xFF is CBOR's stop code, which can't begin a value.
  badSymbols[wsimage::kHeaderSize] = char(0xFF);
  QByteArray longString = c.image;
  // Twice 0x40000000 is 2147483648, one more than a signed 32-bit integer holds, so a byte size
  // worked out in 32 bits would turn negative; the length itself has to be refused.
  PutI32(longString, l.Records[0], 0x40000000);
  const struct {
    const char* Name;
    QByteArray Image;
    const char* Expected;
  } rows[] = {
      {"empty", QByteArray(), "INTERNAL ERROR\r\nInvalid executable file signature"},
      {"signature", signature, "INTERNAL ERROR\r\nInvalid executable file signature"},
      {"version", version3, "INTERNAL ERROR\r\n3 not is a valid executable file version, expected 4"},
      {"short header", c.image.left(60), "INTERNAL ERROR\r\nUnable to read stream (the image ends inside the header)"},
      {"class refs", hugeCount, "INTERNAL ERROR\r\nUnable to read stream (invalid class reference count 2147483647)"},
      {"symbol size", negativeSymbols, "INTERNAL ERROR\r\nUnable to read stream (invalid symbol info byte count -5)"},
      {"symbol info", badSymbols, "INTERNAL ERROR\r\nUnable to read stream (invalid symbol info ("},
      {"string length", longString,
       "INTERNAL ERROR\r\nUnable to read stream (invalid an instruction's text length 1073741824)"},
  };
  for (const auto& row : rows) {
    // Compiled beforehand, so the unit has code and an image that the failed load must remove.
    wyxtest::Unit u{QStringLiteral("begin Result := 1; end.")};
    u.Compile();
    const std::string e = Thrown([&] { u.unit->LoadCodeFromStream(row.Image); });
    EXPECT_EQ(e.rfind(std::string("EwsInternalError: ") + row.Expected, 0), 0u) << row.Name << ": " << e;
    // The unit is left cleared; its own source compiles again on the next run.
    EXPECT_FALSE(u.unit->Compiled()) << row.Name;
    EXPECT_TRUE(u.unit->CodeStream().isEmpty()) << row.Name;
    EXPECT_EQ(RunOutcome(u), "ok: 1") << row.Name;
  }
}

TEST(CompiledImage, CraftedInstructionsAreRefusedBeforeBinding) {
  Compiled c;
  const Layout l = Parse(c.image);
  const int jump = FirstRecordOf(c.image, l, inJump);
  const int prepare = FirstRecordOf(c.image, l, inPrepare);
  const int global = FirstRecordOf(c.image, l, inStoreGlobalVar);
  const int local = FirstRecordOf(c.image, l, inPushVar);
  const int tryBlock = FirstRecordOf(c.image, l, inTryFinally);
  ASSERT_GE(jump, 0);
  ASSERT_GE(prepare, 0);
  ASSERT_GE(global, 0);
  ASSERT_GE(local, 0);
  ASSERT_GE(tryBlock, 0);
  // Valid jump targets run from 0 to count inclusive, so count + 1 is the first one refused at the
  // upper end.
  const int count = int(l.Records.size());
  // Offset 8 is the one-byte opcode; writing four bytes there would also change the three bytes
  // behind it. The other offsets hold 32-bit fields: 16 the jump target, frame size or slot, 24
  // the end of a try block.
  auto patched = [&](int record, int offset, qint32 value) {
    QByteArray b = c.image;
    if (offset == 8)
      b[l.Records[size_t(record)] + 8] = char(value);
    else
      PutI32(b, l.Records[size_t(record)] + offset, value);
    return b;
  };
  const struct {
    const char* Name;
    QByteArray Image;
    QString Expected;
  } rows[] = {
      {"opcode", patched(0, 8, 200), QStringLiteral("instruction 0 (200): not an operation")},
      {"jump", patched(jump, 16, count + 1),
       QStringLiteral("instruction %1 (Jump): target %2 is outside the code").arg(jump).arg(count + 1)},
      {"negative jump", patched(jump, 16, -2),
       QStringLiteral("instruction %1 (Jump): target -2 is outside the code").arg(jump)},
      {"try end", patched(tryBlock, 24, 99999),
       QStringLiteral("instruction %1 (TryFinally): end 99999 is outside the code").arg(tryBlock)},
      {"frame", patched(prepare, 16, 0x7FFFFFFF),
       QStringLiteral("instruction %1 (Prepare): frame size 2147483647 is outside the stack").arg(prepare)},
      {"global", patched(global, 16, 3000),
       QStringLiteral("instruction %1 (StoreGlobalVar): global slot vInteger 3000 is outside the stack").arg(global)},
      {"local", patched(local, 16, -0x7FFFFFFF),
       QStringLiteral("instruction %1 (PushVar): local slot vInteger -2147483647 is outside the stack").arg(local)},
  };
  for (const auto& row : rows) {
    wyxtest::Unit u{QString()};
    const std::string e = Thrown([&] { u.unit->LoadCodeFromStream(row.Image); });
    const std::string expected = QString("EwsInternalError: INTERNAL ERROR\r\nInvalid compiled code: " + row.Expected).toStdString();
    // The whole text is compared, so the instruction number and operation name in it must be right
    // too.
    EXPECT_EQ(e, expected) << row.Name;
    EXPECT_EQ(u.unit->Code().Count(), 0) << row.Name;
  }
  // A jump to the end of the code is a jump out of the routine, and allowed.
  wyxtest::Unit u{QString()};
  EXPECT_EQ(Thrown([&] { u.unit->LoadCodeFromStream(patched(jump, 16, count)); }), "<nothing>");
}

// An image's native routines are prepared again on load; a host without the native-library
// pseudo library refuses them and the unit stays cleared.
TEST(CompiledImage, NativeRoutinesNeedTheNativeLibrary) {
  Compiled c;
  // Marks a compiled routine as native afterwards, so the code stays as it was and only the symbol
  // info asks for a library. WriteCompiledCode is used to get an image with this change in it.
  c.u.unit->ScriptInfo().RoutineByName("Twice")->SetExternalDll("libc.so.6");
  const QByteArray image = c.u.unit->WriteCompiledCode();
  wyxtest::Unit u{QString()};
  EXPECT_EQ(Thrown([&] { u.unit->LoadCodeFromStream(image); }),
            "EwsInternalError: INTERNAL ERROR\r\nLibrary '_DLL_' not found");
  EXPECT_FALSE(u.unit->Compiled());
}

TEST(CompiledImage, EmptyCodeAndATrailingByte) {
  Compiled c;
  const Layout l = Parse(c.image);
  wyxtest::Unit empty{QString()};
  // Cut exactly where the first record would begin, the image is complete but holds no
  // instructions, which is accepted.
  empty.unit->LoadCodeFromStream(c.image.left(l.CodeStart));
  EXPECT_TRUE(empty.unit->Compiled());
  EXPECT_EQ(empty.unit->Code().Count(), 0);
  // Routines without code lose their declarations but keep their symbols.
  EXPECT_EQ(empty.unit->ScriptInfo().Routines().Count(), c.u.unit->ScriptInfo().Routines().Count());

  wyxtest::Unit trailing{QString()};
  trailing.unit->LoadCodeFromStream(c.image + QByteArray(1, 'x'));
  EXPECT_EQ(trailing.unit->Code().Count(), int(l.Records.size()));
  EXPECT_EQ(RunOutcome(trailing), "ok: 140");
  // Two stray bytes are the start of a record that is not there.
  wyxtest::Unit two{QString()};
  EXPECT_EQ(Thrown([&] { two.unit->LoadCodeFromStream(c.image + QByteArray(2, 'x')); }),
            "EwsInternalError: INTERNAL ERROR\r\nUnable to read stream (the image ends inside an instruction)");
}

TEST(CompiledImage, SilentCompileAndSourceChangesKeepNoStaleImage) {
  wyxtest::Unit u{QStringLiteral("begin Result := 7; end.")};
  // A silent compile leaves no image, so the next save has to compile anew.
  u.unit->SilentCompile();
  EXPECT_TRUE(u.unit->CodeStream().isEmpty());
  const QByteArray image = u.unit->SaveCodeToStream();  // compiles first
  EXPECT_TRUE(u.unit->Compiled());
  EXPECT_FALSE(image.isEmpty());
  // Changing the source discards the stored image; otherwise the next save would hand out the
  // program that returns 7.
  u.unit->SetSourceText(QStringLiteral("begin Result := 8; end."));
  EXPECT_TRUE(u.unit->CodeStream().isEmpty());
  wyxtest::Unit copy{QString()};
  copy.unit->LoadCodeFromStream(u.unit->SaveCodeToStream());
  EXPECT_EQ(RunOutcome(copy), "ok: 8");
  // A unit loads its own image again.
  copy.unit->LoadCodeFromStream(copy.unit->CodeStream());
  EXPECT_EQ(RunOutcome(copy), "ok: 8");
}

TEST(CompiledImage, FilesAreWrittenWholeOrNotAtAll) {
  Compiled c;
  QTemporaryDir temp;
  const QString dir = temp.path();
  const QString file = dir + QStringLiteral("/main.wxc");
  c.u.unit->SaveCodeToFile(file);
  wyxtest::Unit copy{QString()};
  copy.unit->LoadCodeFromFile(file);
  EXPECT_EQ(RunOutcome(copy), "ok: 140");
  // A unit that cannot compile leaves the file it would have replaced untouched.
  wyxtest::Unit broken{QStringLiteral("begin Result := ; end.")};
  // The compile failure is reported as a failed save, and the file on disk is still the one
  // written by c.
  EXPECT_EQ(Thrown([&] { broken.unit->SaveCodeToFile(file); }),
            QStringLiteral("EwsInternalError: INTERNAL ERROR\r\nUnable to save file %1").arg(file).toStdString());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), c.image);
  f.close();
  // The folder isn't created for the caller; saving into a missing one fails.
  EXPECT_EQ(Thrown([&] { c.u.unit->SaveCodeToFile(dir + QStringLiteral("/missing/x.wxc")); }).rfind(
                "EwsInternalError: INTERNAL ERROR\r\nUnable to save file ", 0),
            0u);
}

// Writes the fuzz corpus (a few images of the language cases) when QV_WRITE_IMAGE_CORPUS
// names a folder; otherwise there is nothing to do.
TEST(CompiledImage, CorpusWriter) {
  const QString target = qEnvironmentVariable("QV_WRITE_IMAGE_CORPUS");
  if (target.isEmpty()) GTEST_SKIP() << "QV_WRITE_IMAGE_CORPUS not set";
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/languages/wyxpascal/tests/cases"));
  QDir().mkpath(target);
  for (const char* name : {"case_match", "for_downto", "try_except", "routine_var_param", "while_loop", "vector_array"}) {
    wyxtest::Unit u(ReadText(dir.filePath(QLatin1String(name) + QStringLiteral(".pas"))));
    try {
      u.Compile();
    } catch (const Exception&) {
      continue;
    }
    QFile out(target + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".img"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(u.unit->SaveCodeToStream());
  }
  Compiled c;
  QFile out(target + QStringLiteral("/program.img"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(c.image);
}

}  // namespace
