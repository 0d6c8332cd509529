#pragma once

#include <QByteArray>

// One blocking TCP connection over IPv4 with send and receive time-outs.
class CHttpSocket
{
public:
    CHttpSocket() = default;
    ~CHttpSocket();
    CHttpSocket(const CHttpSocket&) = delete;
    CHttpSocket& operator=(const CHttpSocket&) = delete;

    // ip in dotted form. Tries a second time after a second's pause; 0 connected, 1 failed.
    int Connect(const char* ip, int port, int timeoutSeconds);
    // 0 when every byte went out, 1 on a socket error.
    int SendAll(const char* data, int length);
    // Appends what arrives until the peer closes or an error occurs; 0.
    int ReceiveAll(QByteArray& out);
    void Close();

private:
    bool OpenSocket(int timeoutSeconds);

    int m_socket = -1;
};
