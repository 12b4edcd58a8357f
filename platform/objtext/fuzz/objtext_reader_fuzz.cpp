// Fuzz target: any bytes through the syntax layer and the component reader. Whatever parses
// must write out, parse back and write out again to the same text; reading into components
// may fail only with an orderly exception, and what it accepts writes out stably.
#include "platform/objtext/objcollection.h"
#include "platform/objtext/objparser.h"
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  TObjNode node;
  try {
    node = ParseObjectText(text);
  } catch (const EParserError&) {
    return 0;
  }
  const QString once = WriteObjectText(node);
  TObjNode again;
  try {
    again = ParseObjectText(once);
  } catch (const EParserError&) {
    std::abort();
  }
  if (WriteObjectText(again) != once) std::abort();

  // The registered component classes, read leniently and strictly.
  for (bool lenient : {true, false}) {
    TObjUnknownStore store;
    TObjTextReader reader;
    reader.UnknownStore = &store;
    if (lenient) reader.OnError = [](const TObjReadError&, bool& handled) { handled = true; };
    QString first;
    try {
      TComponent* c = reader.ReadComponent(node, nullptr);
      if (c) {
        TObjTextWriter writer;
        writer.UnknownStore = &store;
        first = writer.WriteComponent(c);
        TObject::Free(c);
      }
    } catch (const Exception&) {
    }
    // What the reader accepted and the writer wrote reads back to the same text: nothing kept
    // is lost or changed on the way.
    if (lenient && !first.isEmpty()) {
      TComponent* c = reader.ReadComponent(first, nullptr);
      if (!c) std::abort();
      TObjTextWriter writer;
      writer.UnknownStore = &store;
      const QString second = writer.WriteComponent(c);
      TObject::Free(c);
      if (second != first) std::abort();
    }
    TComponent root;
    try {
      reader.ReadRootComponent(node, &root);
      TObjTextWriter writer;
      writer.UnknownStore = &store;
      (void)writer.WriteComponent(&root);
    } catch (const Exception&) {
    }
  }
  return 0;
}
