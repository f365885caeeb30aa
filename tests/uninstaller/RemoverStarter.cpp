// The removal step of ZVUnInstall as a program of its own, for two of them at once: waits for a
// line on its standard input, then starts the remover and prints the outcome's number.

#include "Launch.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    const RemoverStart outcome = startRemover();
    std::cout << static_cast<int>(outcome) << std::endl;
    return 0;
}
