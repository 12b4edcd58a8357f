#pragma once
// A plain HTTP server on 127.0.0.1 for the download tests: fixed answers by path, and a log of
// the requests it saw (method, target, headers).

#include <httplib.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TTestHttpPeer {
public:
    struct Seen {
        std::string Method, Target;
        httplib::Headers Headers;
    };
    struct Answer {
        int Status = 200;
        std::string ContentType = "application/octet-stream";
        std::string Body;
    };

    TTestHttpPeer()
    {
        // Requests are logged before the answer goes out: a client that has its reply sees it logged.
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(FLock);
            FSeen.push_back({req.method, req.target, req.headers});
            const auto it = FAnswers.find(req.path);
            if (it == FAnswers.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.Status;
            res.set_content(it->second.Body, it->second.ContentType);
        };
        FServer.set_keep_alive_max_count(1); // no idle connection delays the stop
        FServer.Get(".*", handler);
        FServer.Put(".*", handler);
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~TTestHttpPeer()
    {
        FServer.stop();
        FThread.join();
    }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path); }
    void Serve(const std::string& path, const QByteArray& body, int status = 200, const std::string& type = "image/png")
    {
        std::lock_guard<std::mutex> lock(FLock);
        FAnswers[path] = {status, type, body.toStdString()};
    }
    std::vector<Seen> Log()
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FSeen;
    }

private:
    httplib::Server FServer;
    std::thread FThread;
    int FPort = 0;
    std::mutex FLock;
    std::map<std::string, Answer> FAnswers;
    std::vector<Seen> FSeen;
};
