#!/usr/bin/env python3
"""The layer check on small trees made here: what it must refuse and what it must let through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


class LayerCheck(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                    out.write(text)
            done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_includes_that_point_up_fail(self):
        cases = {
            "novel/Store.cpp": '#include "novelui/Page.h"\n',
            "novel/Index.h": '#include "controls/Tab.h"\n',
            "base/Codec.cpp": '#include "online/Md5.h"\n',
            "controls/Tab.cpp": '#include "novelui/PageHost.h"\n',
            "novelui/Page.cpp": '#include "app/MainFrame.h"\n',
            "online/Transfer.cpp": '#include "controls/Button.h"\n',
            "browser/HostPage.cpp": '#include "novel/NovelStore.h"\n',
            "browser/Engine.cpp": '#include "platform/Signals.h"\n',
            "uninstall/Dlg.cpp": '#include "base/TextCodec.h"\n',
            "tools/Sign.cpp": '#include "online/Md5.h"\n',
            "novel/Goal.cpp": '#include "tools/CodeSigner.h"\n',
            "app/Frame.cpp": '#include "uninstall/Dlg.h"\n',
            "cloud/Backup.cpp": '#include "controls/Button.h"\n',
            "online/WebDav.cpp": '#include "cloud/Backup.h"\n',
            "novel/Store.h": '#include "cloud/CloudSettings.h"\n',
        }
        for path, text in cases.items():
            with self.subTest(path=path):
                code, out = self.run_on({path: "#pragma once\n" + text})
                self.assertEqual(code, 1, out)
                self.assertIn(path + ":2:", out)

    def test_widget_headers_in_a_qtcore_folder_fail(self):
        for folder in ("novel", "cloud"):
            for header in ("QWidget", "QPlainTextEdit", "QtWidgets/QLabel", "QtGui/QFont",
                           "QPainter"):
                with self.subTest(folder=folder, header=header):
                    code, out = self.run_on({f"{folder}/Store.cpp": f"#include <{header}>\n"})
                    self.assertEqual(code, 1, out)

    def test_includes_down_and_sideways_pass(self):
        code, out = self.run_on({
            "platform/Key.cpp": '#include "base/Paths.h"\n',
            "online/Update.cpp": '#include "platform/Signer.h"\n#include "online/Md5.h"\n',
            "novel/Store.cpp": '#include "base/TextCodec.h"\n#include <QFile>\n'
                               '#include <QCoreApplication>\n',
            "cloud/Backup.cpp": '#include "online/WebDav.h"\n#include "novel/Store.h"\n'
                                '#include "cloud/CloudSettings.h"\n#include <QEventLoop>\n',
            "controls/Tab.cpp": '#include "base/FileResult.h"\n#include <QWidget>\n',
            "novelui/Page.cpp": '#include "controls/SkinButton.h"\n#include "novel/Store.h"\n'
                                '#include "online/ServerConfig.h"\n#include "cloud/Backup.h"\n',
            "app/Frame.cpp": '#include "novelui/Page.h"\n#include "browser/WebBrowser.h"\n',
            "browser/HostPage.cpp": '#include "base/TextCodec.h"\n#include "browser/WebBrowser.h"\n',
            "uninstall/Dlg.cpp": '#include "uninstall/Log.h"\n#include "ui_Dlg.h"\n',
            "tools/Sign.cpp": '#include "platform/Signer.h"\n',
            # Not source folders of the program: tests and benchmarks may include anything.
            "tests/novel/tst_store.cpp": '#include "app/MainFrame.h"\n',
            "bench/Pages.cpp": '#include "app/MainFrame.h"\n',
        })
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
