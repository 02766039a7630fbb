<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>velnor</name>
    <message>
        <source>オープンエラー ErrorCode = %d</source>
        <translation>Open error ErrorCode = %d</translation>
    </message>
    <message>
        <source>入出力エラー ErrorCode = %d</source>
        <translation>I/O error ErrorCode = %d</translation>
    </message>
    <message>
        <source>通信が開始されていない。</source>
        <translation>Communication has not been started.</translation>
    </message>
    <message>
        <source>データ(*.dat)|*.dat|すべてのファイル|*.*</source>
        <translation>Data (*.dat)|*.dat|All files|*.*</translation>
    </message>
</context>
</TS>
