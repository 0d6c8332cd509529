#include "platform/FontConfigLoad.h"

#include <fontconfig/fontconfig.h>

CFontConfigLoad::CFontConfigLoad() : m_thread([] { FcInit(); }) {}

CFontConfigLoad::~CFontConfigLoad()
{
    Wait();
}

void CFontConfigLoad::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
