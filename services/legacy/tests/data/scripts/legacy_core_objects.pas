begin
  QuorvelLog(IntToStr(qvAlphaColor.qvHexToColor('#FF8000')));
  QuorvelLog(IntToStr(qvAlphaColor.clRed) + ' ' + IntToStr(qvAlphaColor.clCream) + ' ' + IntToStr(qvAlphaColor.clAlpha));
  QuorvelLog(IntToStr(qvMath.GenerateRandom(7, 3)));
  QuorvelLog('[' + Platform.OS + ']');
  qvUtils.SaveToClipBoard('   ');
  qvComponent.SetupComponent(nil, '{"Width":1}');
  QuorvelLog('setup ok');
end.
