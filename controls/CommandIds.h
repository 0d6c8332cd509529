#pragma once

// Command ids of the tool bar band and the tab strip's drop-down list. The frame receives them
// through the band's commandRequested signal and dispatches on them.
namespace CommandId
{

constexpr int TabStrip = 1000;
constexpr int Placeholder = 1001;
constexpr int OpenAddress = 1003;
constexpr int AddressEdit = 1004;
constexpr int AddressPiece = 1005;
constexpr int MainWindow = 32771;
constexpr int ComputerTech = 32772;
constexpr int Funny = 32773;
constexpr int HotNovels = 32774;
constexpr int About = 32775;
constexpr int Browser = 32776;
constexpr int WebNavi = 32777;
constexpr int Shopping = 32778;
constexpr int MiniGames = 32779;
constexpr int News = 32781;
constexpr int GameBox = 32782;
constexpr int Suggestion = 32784;
constexpr int CloseCurrentPage = 32789;
constexpr int CloseAllPages = 32790;
constexpr int TabListFirst = 1124; // entry of slot i is TabListFirst + i

} // namespace CommandId
