// zodez: the application. Everything is in the app layer; see
// app/application.h for the options and exit codes.

#include "app/application.h"

int main(int argc, char** argv) {
  return zodez::RunApplication(argc, argv);
}
