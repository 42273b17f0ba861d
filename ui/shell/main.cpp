/*
 * Hands the command line to ProgramStart::run, whose result becomes the exit status.
 */
#include "ui/shell/ProgramStart.h"

int main(int argc, char** argv)
{
    return Q7_NS::ProgramStart::run(argc, argv);
}
