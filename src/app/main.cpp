/*
 * Program entry point, which hands the command line to run.
 */
#include "app/shell_gtk.hpp"

int main(int argc, char** argv) { quelvar::app::run(argc, argv); }
