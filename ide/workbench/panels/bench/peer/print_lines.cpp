// The child of the output benchmark: started by the runner host as the runner would be, it
// prints as many lines as its "snapshot" file names, as fast as it can, then ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
  const char* file = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--project") == 0)
      file = argv[i + 1];
  long count = 0;
  if (FILE* f = file ? std::fopen(file, "r") : nullptr) {
    if (std::fscanf(f, "%ld", &count) != 1)
      count = 0;
    std::fclose(f);
  }
  for (long i = 1; i <= count; ++i)
    std::printf("[Script] print loop line %06ld of the benchmark run\n", i);
  std::fflush(stdout);
  return 0;
}
