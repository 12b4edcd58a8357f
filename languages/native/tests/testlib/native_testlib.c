/* Routines the native-call tests reach through dlopen: one per marshalling case. */
#include <stdint.h>
#include <string.h>

int32_t nt_add(int32_t a, int32_t b) { return a + b; }
uint32_t nt_all_bits(void) { return 0xFFFFFFFFu; }
int32_t nt_sum8(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}
/* Mixed integer and floating arguments must arrive in their own order. */
double nt_mix(int32_t a, double b, int32_t c, float d) { return a * 1000.0 + b * 100.0 + c * 10.0 + d; }
float nt_half(float x) { return x / 2.0f; }
int64_t nt_twice64(int64_t x) { return x * 2; }
int64_t nt_units(int64_t currency) { return currency; }
int32_t nt_is_true(unsigned char b) { return b ? 1 : 0; }
int32_t nt_char_code(unsigned char c) { return c; }
int32_t nt_wchar_code(uint16_t c) { return c; }
int32_t nt_len8(const char* s) { return s ? (int32_t)strlen(s) : -1; }
int32_t nt_len16(const uint16_t* s) {
  if (!s) return -1;
  int32_t n = 0;
  while (s[n]) ++n;
  return n;
}
/* The first character's code of two texts: distinct storage for each. */
int32_t nt_two_texts(const char* a, const char* b) { return (a && b && a != b) ? (a[0] * 256 + b[0]) : -1; }
const char* nt_greeting(void) { return "hello"; }
const uint16_t* nt_wide_greeting(void) {
  static const uint16_t text[] = {'w', 'i', 'd', 'e', 0x011F, 0};
  return text;
}
double nt_date(void) { return 46000.5; }
uint8_t nt_byte_result(void) { return 200; }
int16_t nt_small_result(void) { return -3; }

void nt_set5(int32_t* p) { *p = 5; }
void nt_set_byte(uint16_t* p) { *p = 'Z'; }
void nt_double_it(double* p) { *p *= 2; }
void nt_flip(unsigned char* b) { *b = !*b; }
void nt_set_ansi(const char** p) { *p = (*p && strcmp(*p, "in") == 0) ? "out" : "?"; }
void nt_set_int64(int64_t* p) { *p = *p + 1; }
void nt_append_short(unsigned char* s) {
  /* A short string: length byte, then the characters. */
  if (s[0] < 255) s[++s[0]] = '!';
}
