// Fuzz target: any bytes as a WyxPascal unit through the parser (with the directive reader as
// remark handler) and, when they parse, through the tree walk. The parser must end in a
// result, build a tree that lies inside the input, and never crash or hang.
#include <cstdint>
#include <cstdlib>

#include "engine/compiler/parser.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/grammar_directives.h"

namespace {

void CheckNode(const TNoTerminalNode* node, int inputLength) {
  if (node->InputInitialPos() < 1 || node->InputFinalPos() > inputLength ||
      node->InputFinalPos() < node->InputInitialPos() - 1)
    std::abort();
  for (int i = 0; i < node->Nodes().Count(); ++i) {
    const TNoTerminalNode* child = node->Nodes()[i];
    if (child->InputInitialPos() < node->InputInitialPos() || child->InputFinalPos() > node->InputFinalPos())
      std::abort();
    CheckNode(child, inputLength);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  static TwsSyntaxParser* parser = [] {
    auto* p = new TwsSyntaxParser;
    SetupWyxPascalParser(*p);
    p->OnExtractRemark = [](TwsSyntaxParser* self, int from, int to) {
      (void)ReadWyxPascalDirective(WyxPascalRemarkText(*self, from, to));
    };
    int scanned = 0;
    for (int i = 0; i < p->NoTerminals().Count(); ++i)
      p->NoTerminals()[i]->AssignNodeScanningEvents(nullptr, [scanned](TNoTerminalNode* n) mutable {
        scanned += int(n->StrToken().size());
      });
    return p;
  }();
  parser->SetStringsText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
  const TParsingResults r = parser->CheckLanguage();
  if (r.Result < srCorrect || r.Result > srIncorrect || parser->Parsing()) std::abort();
  if (r.MaxInputPos > parser->Input().size() + 1) std::abort();
  if (r.Result == srCorrect) {
    CheckNode(parser->Node(), int(parser->Input().size()));
    try {
      parser->ScanSyntaxTree();
    } catch (const TwsNestingLimit&) {
      // nested too deeply to scan: an orderly end
    }
  }
  return 0;
}
