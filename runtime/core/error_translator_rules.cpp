// The two rule tables of the error translator, transcribed as the product stores them: the
// friendly texts of compile errors and of engine messages. Matching is a substring search in
// the ASCII upper-cased message; the first rule that matches wins.
#include "runtime/core/error_translator_rules.h"

namespace Qv::ErrorRules {
namespace {

// Text of engine rule 18. A message such as "Could not convert variant of type (UnicodeString)
// into type (Date)" is upper-cased and then holds both patterns of that rule. The adjacent
// literals join into one string, with a single bar between the English and the Turkish side, so a
// line break here has no effect on what the user sees.
const char16_t kDateFieldText[] =
    u"A date field received text or data that is not a valid date. For a date picker, use .Date instead of .DateStr."
    u"|Tarih olması beklenen bir alana, geçerli bir tarih değeri olmayan bir metin/veri verildi. Örneğin bir tarih "
    u"seçme kutusundan \".DateStr\" (metin) yerine \".Date\" (gerçek tarih değeri) kullanmayı deneyin.";
// Text of engine rule 19, which needs the variant conversion phrase plus either "ARRAY VARIANT" or
// "INTO TYPE (INTEGER)". A conversion message that ends in "into type (Double)" has neither and
// falls through to the general text of rule 20. The bar that parts the languages sits in the
// middle of the second literal here, so take care when rewrapping the lines.
const char16_t kSetValueText[] =
    u"A property (for example Font.Style) was assigned a set value such as [fsBold] in a way that property does not "
    u"support.|Bir özelliğe (örneğin Font.Style) \"[fsBold]\" gibi bir küme (set) değeri, bu özelliğin desteklemediği "
    u"bir yoldan atanmaya çalışıldı.";
// Text of engine rule 26, chosen by the phrase "CIRCULAR REFERENCE FOR UNIT". It does not name the
// units involved; the rule leaves AppendMessage off, so the original message follows as technical
// detail and carries whatever names the engine gave.
const char16_t kCircularUsesText[] =
    u"Two units reference each other in uses, so the script engine cannot load them. Often one unit names the other "
    u"in unused code or in a string.|İki unit birbirini (doğrudan ya da dolaylı olarak) \"uses\" ile çağırıyor - bu "
    u"döngü script motorunun onları yükleyememesine yol açar. Genelde bir unit'in, başka bir unit'in adını (ölü "
    u"kodda veya bir metin içinde) geçirmesinden kaynaklanır.";

} // namespace

// TranslateCompileError looks up its wording here. The table has no catch-all, so FirstRule
// returns null for an unlisted error and the engine's own message is shown after the unit name,
// without a technical detail line. "Too many parameters", for example, reaches rule 7 through its
// second alternative. The compile path does not read AppendMessage: the original is added as
// detail whenever it differs from the friendly text. That is why these texts end in a full stop,
// while engine rule 5 ends the same sentence with a colon.
const std::vector<Rule>& CompileRules() {
  // Built on the first call and never changed afterwards, so the rule pointers that FirstRule
  // hands out stay valid. Patterns are compared with upper-cased text, so a pattern with a
  // lower-case a-z letter could never match. Mind the braces: strings inside one inner pair are
  // alternatives, while separate inner pairs must all match. Position in the list decides which
  // rule wins; Number takes no part in the matching.
  static const std::vector<Rule> rules = {
      {1, {{u"SYNTAX ERROR"}}, false, u"Syntax error. Check for a missing semicolon, parenthesis, or begin/end.|Sözdizimi hatası. Eksik noktalı virgül, parantez veya begin/end bloğunu kontrol edin.", false},
      {2, {{u"UNDECLARED VARIABLE"}}, false, u"An undeclared variable is used.|Tanımlanmamış bir değişken kullanılıyor.", false},
      {3, {{u"UNKNOWN CLASS OR CREATE METHOD NOT FOUND"}}, false, u"The class was not found, or it has no Create method.|Sınıf bulunamadı veya Create metodu yok.", false},
      {4, {{u"UNKNOWN METHOD", u"UNKNOWN MEMBER METHOD"}}, false, u"An unknown method is called, or it does not belong to this type.|Tanımlanmamış veya bu tipe ait olmayan bir metot çağrılıyor.", false},
      {5, {{u"REDECLARATION"}}, false, u"The same name is declared more than once in this scope.|Aynı isim aynı kapsamda birden fazla kez tanımlanmış.", false},
      {6, {{u"NOT ENOUGH ACTUAL PARAMETERS"}}, false, u"The method call is missing parameters.|Metot çağrısında eksik parametre var.", false},
      {7, {{u"TOO MANY ACTUAL PARAMETERS", u"TOO MANY PARAMETERS"}}, false, u"The method call has too many parameters.|Metot çağrısında gereğinden fazla parametre var.", false},
      {8, {{u"TYPE MISMATCH"}}, false, u"The assigned value does not match the target type.|Atanan değer ile hedefin veri tipi uyumlu değil.", false},
      {9, {{u"CANNOT ASSIGN"}}, false, u"This target cannot be assigned; it may be a constant or read-only.|Bu hedefe değer atanamaz; sabit veya salt okunur olabilir.", false},
  };
  // Returned by reference, so a lookup copies no rules.
  return rules;
}

// The order carries meaning. Rule 27 takes every message without "ACCESS VIOLATION" that got this
// far, so rules 28 to 32 see access violations only, and rule 32 takes those that 28 to 31 did not
// place. A lookup therefore always finds a rule. "Access violation while loading the unit into the
// script engine" fails the second group of rule 28 and stops at 29. A new rule for ordinary
// messages belongs before 27, and one for a special access violation before 32.
const std::vector<Rule>& EngineRules() {
  // Narrow rules stand before the wider ones they overlap with: 18 and 19 would never be reached
  // behind 20. Rules 4 to 7 and 27 end in a colon and set AppendMessage, so the original completes
  // the sentence and is not repeated as detail. Split patterns leave room for a name: "Error:
  // Field 'Price' not found" holds both "FIELD '" and "' NOT FOUND" once upper-cased and gets rule
  // 12.
  static const std::vector<Rule> rules = {
      {1, {{u"IS NOT A VALID FLOATING POINT VALUE", u"IS NOT A VALID INTEGER"}}, false, u"A field expected a number, but the text could not be read as a number.|Sayı olması beklenen bir alana, sayı olarak yorumlanamayan bir metin girildi.", false},
      {2, {{u"IS NOT A VALID DATE", u"IS NOT A VALID TIME"}}, false, u"A field expected a date/time, but the text is not a valid date/time.|Tarih/saat olması beklenen bir alana, geçerli bir tarih/saat olmayan bir metin girildi.", false},
      {3, {{u"IS NOT A VALID BOOLEAN VALUE"}}, false, u"A field expected True/False, but the text is not a valid boolean.|True/False olması beklenen bir alana, geçerli bir mantıksal değer olmayan bir metin girildi.", false},
      {4, {{u"EVENT ADAPTER NOT DEFINED"}}, false, u"This engine does not yet support that event (OnClick, OnChange, …): |Bu tür bir olay (OnClick, OnChange..) bağlama bu motorda henüz desteklenmiyor: ", true},
      {5, {{u"UNKNOWN CLASS OR CREATE METHOD NOT FOUND"}}, false, u"The class was not found, or it has no Create method: |Sınıf bulunamadı veya Create metodu yok: ", true},
      {6, {{u"UNKNOWN MEMBER METHOD"}}, false, u"The script called an unknown method: |Script bilinmeyen bir metot çağırdı: ", true},
      {7, {{u"UNKNOWN IDENTIFIER", u"IS NOT DECLARED"}}, false, u"The script used an undeclared variable or method: |Script'te tanımsız bir değişken veya metot kullanılmış: ", true},
      {8, {{u"NOT ENOUGH ACTUAL PARAMETERS"}}, false, u"A function or method was called with missing parameters.|Bir fonksiyon/metot çağrısına eksik parametre verilmiş.", false},
      {9, {{u"RESOURCE"}, {u"NOT FOUND"}}, false, u"A screen or window could not be created (required resource not found).|Bir ekran/pencere oluşturulamadı (gerekli kaynak bulunamadı).", false},
      {10, {{u"UNIT NOT FOUND"}}, false, u"The script unit to run was not found.|Çalıştırılmak istenen script unit'i bulunamadı.", false},
      {11, {{u"STACK OVERFLOW"}}, false, u"The run limit was exceeded because the code keeps calling the same work. Check whether an event or method is retriggering itself.|Kod aynı işlemi sürekli yeniden çağırdığı için çalışma sınırı aşıldı. Bir olayın veya metodun kendisini tekrar tetikleyip tetiklemediğini kontrol edin.", false},
      {12, {{u"FIELD '"}, {u"' NOT FOUND"}}, false, u"The requested field was not in the result. Compare the FieldByName name with the JSON fields the service returned.|İstenen veri alanı sonuç içinde bulunamadı. FieldByName içindeki alan adını servisin döndürdüğü JSON alanlarıyla karşılaştırın.", false},
      {13, {{u"MQTT BAGLI DEGIL"}}, false, u"The message was not sent because MQTT is not connected yet. Check Connected before sending.|Mesaj gönderilemedi çünkü MQTT bağlantısı henüz kurulmadı. Göndermeden önce Connected durumunu kontrol edin.", false},
      {14, {{u"LIBRARY '"}, {u"' NOT FOUND"}}, false, u"A unit used by the code is not loaded or is missing from the project. Check the uses clause and the unit name.|Kodun kullandığı başka bir unit henüz yüklenmemiş veya projede bulunmuyor. uses bölümünü ve unit adını kontrol edin.", false},
      {15, {{u"INVALID ARRAY INDEXING"}}, false, u"A list or array was indexed with the wrong number of indices. Use only the supported index form on collections such as Items or Pages.|Bir liste veya dizi yanlış sayıda indeksle kullanıldı. Items veya Pages gibi koleksiyonlarda yalnızca desteklenen indeks biçimini kullanın.", false},
      {16, {{u"CANNOT CLEAR SCRIPT WHILE SCRIPT IS RUNNING"}}, false, u"The project was closed or reloaded before the script finished. Try again after the current work completes.|Script çalışması tamamlanmadan proje kapatılmaya veya yeniden yüklenmeye çalışıldı. Mevcut işlem bittikten sonra tekrar deneyin.", false},
      {17, {{u"EOLEEXCEPTION"}}, false, u"Web content or the Windows browser component could not finish. The page may use a feature this embedded browser does not support.|Web içeriği veya Windows tarayıcı bileşeni işlemi tamamlayamadı. Sayfanın kullandığı özellik mevcut gömülü tarayıcıyla uyumlu olmayabilir.", false},
      {18, {{u"COULD NOT CONVERT VARIANT"}, {u"INTO TYPE (DATE)"}}, false, kDateFieldText, false},
      {19, {{u"COULD NOT CONVERT VARIANT"}, {u"ARRAY VARIANT", u"INTO TYPE (INTEGER)"}}, false, kSetValueText, false},
      {20, {{u"COULD NOT CONVERT VARIANT"}}, false, u"A value could not be converted to the type the target property or parameter expects.|Bir değer, hedef özelliğin veya parametrenin beklediği veri tipine dönüştürülemedi.", false},
      {21, {{u"JSON VALUE IS NOT A STRING"}}, false, u"A JSON field was read as text, but it is a number, boolean, array, or object. Use AsInteger, AsFloat, or AsBoolean instead of AsString.|Bir JSON alanı metin (string) olarak okunmaya çalışıldı ama alan aslında sayı, mantıksal değer, dizi veya nesne türünde. AsString yerine alanın gerçek türüne uygun bir okuma (AsInteger, AsFloat, AsBoolean..) kullanmayı deneyin.", false},
      {22, {{u"IS NOT PUBLISHED"}}, false, u"A form or component design (dfm) used a property or event this engine does not know. This usually happens with a custom form class that was not registered.|Bir form/bileşen tasarımı (dfm) yüklenirken, tasarımda kullanılan bir özellik veya olay bu motora tanıtılmamış çıktı. Bu genelde, motora ayrıca kaydedilmesi gereken özel/kendi tanımladığınız bir form sınıfı kullanıldığında olur.", false},
      {23, {{u"INVALID CLASS TYPECAST"}}, false, u"An object was cast to an unexpected type; its real type does not match the code.|Bir nesne, beklenmeyen bir türe dönüştürülmeye (cast) çalışıldı - nesnenin o anki gerçek türü, koddaki varsayımla uyuşmuyor.", false},
      {24, {{u"A COMPONENT NAMED"}, {u"ALREADY EXISTS"}}, false, u"A component with the same name was created twice on the same screen. Setup code often ran twice (for example a double tap).|Aynı isimde bir bileşen aynı ekranda iki kez oluşturulmaya çalışıldı - bu genelde bir ekranın kurulum kodunun (örneğin hızlı/çift dokunma yüzünden) yanlışlıkla iki kez çalışmasından kaynaklanır.", false},
      {25, {{u"NOT RESULT ANY VALUE"}}, false, u"A method that returns no value was used in a comparison or assignment (a procedure used as if it were a function).|Geriye değer döndürmeyen bir metodun sonucu, bir karşılaştırma veya atamada kullanılmaya çalışıldı (bir prosedürü, sonuç döndüren bir fonksiyon gibi kullanmak).", false},
      {26, {{u"CIRCULAR REFERENCE FOR UNIT"}}, false, kCircularUsesText, false},
      {27, {}, true, u"An unexpected error occurred while running the script: |Script çalıştırılırken beklenmeyen bir hata oluştu: ", true},
      {28, {{u"ACCESS VIOLATION"}, {u"SCRIPT MOTORU HAZIRLANAMADI", u"THE SCRIPT ENGINE COULD NOT START"}}, false, u"The script has not run yet. An application error occurred while registering native classes or properties; this is in the runtime layer, not in your script.|Script henüz çalıştırılmadı. Native sınıf/property kayıtları hazırlanırken uygulama hatası oluştu; sorun kullanıcı scriptinde değil, runtime kayıt katmanında.", false},
      {29, {{u"ACCESS VIOLATION"}, {u"SCRIPT MOTORUNA YÜKLENİRKEN", u"WHILE LOADING THE UNIT INTO THE SCRIPT ENGINE"}}, false, u"The named unit failed while loading into the engine. Check that unit's declarations, comment blocks, and begin/end structure.|Mesajda adı verilen unit motora yüklenirken hata oluştu. Öncelikle o unit'in bildirimlerini, yorum bloklarını ve begin/end yapısını kontrol edin.", false},
      {30, {{u"ACCESS VIOLATION"}, {u"PROJE DERLENEMEDİ", u"THE PROJECT COULD NOT BE COMPILED"}}, false, u"The project crashed during compile. The unit name and last compile log show the scope of the error.|Proje compile aşamasında çöktü. Mesajdaki unit ve son derleme kaydı hatanın kapsamını gösterir.", false},
      {31, {{u"ACCESS VIOLATION"}, {u"ÇALIŞTIRILIRKEN NATIVE HATA", u"NATIVE ERROR OCCURRED WHILE RUNNING"}}, false, u"Compile succeeded, but a native error occurred while running the named unit.|Derleme tamamlandı ancak mesajdaki unit çalıştırılırken native hata oluştu.", false},
      {32, {{u"ACCESS VIOLATION"}}, false, u"An internal error occurred in the script engine.|Script motoru işlerken iç hata oluştu.", false},
  };
  // TranslateEngineMessage asks for this table only after it has found "HATA" or "ERROR" in the
  // message, which keeps the catch-all rule 27 away from ordinary log lines.
  return rules;
}

} // namespace Qv::ErrorRules
