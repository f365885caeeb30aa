/*
 * Worker whose items are dropped unprocessed; destruction stops it first.
 */
#include "wizard/ZVInstallThread.h"

CZVInstallThread::~CZVInstallThread()
{
    Stop();
}

void CZVInstallThread::Process(UNINSTALL_INFO&)
{
}
