// QuorvelIDE: the shell and, once a project is opened, the IDE form (see quorvelidemain.h).
#include "ide/app/quorvelidemain.h"

int main(int argc, char** argv) { return QuorvelIDEMain(argc, argv); }
