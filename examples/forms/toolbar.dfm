object ViewerWindow: TViewerWindow
  Left = 160
  Top = 100
  Width = 528
  Height = 367
  Caption = 'Viewer'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  object Layout: TAligningPanel
    Left = 0
    Top = 0
    Width = 520
    Height = 340
    Align = alClient
    BevelOuter = bvNone
    SizePanelsBevels = True
    GlueLabels = True
    AligningActive = True
    MinWidth = 360
    MinHeight = 200
    object PictureLabel: TLabel
      Left = 8
      Top = 44
      Width = 36
      Height = 13
      Caption = 'Picture'
      FocusControl = Picture
    end
    object NotesLabel: TLabel
      Left = 360
      Top = 44
      Width = 30
      Height = 13
      Caption = 'Notes'
      FocusControl = Notes
    end
    object ToolLine: TBevel
      Left = 4
      Top = 36
      Width = 512
      Height = 2
      Shape = bsTopLine
    end
    object OpenButton: TButton
      Left = 8
      Top = 6
      Width = 75
      Height = 25
      Caption = 'Open'
      OnClick = OpenClick
    end
    object SaveButton: TButton
      Left = 89
      Top = 6
      Width = 75
      Height = 25
      Caption = 'Save'
      OnClick = SaveClick
    end
    object ZoomButton: TButton
      Left = 170
      Top = 6
      Width = 75
      Height = 25
      Caption = 'Zoom'
    end
    object Picture: TPanel
      Left = 8
      Top = 60
      Width = 340
      Height = 240
      BevelOuter = bvLowered
      Color = clWhite
    end
    object Notes: TPanel
      Left = 360
      Top = 60
      Width = 152
      Height = 240
      BevelOuter = bvLowered
    end
    object Status: TPanel
      Left = 0
      Top = 312
      Width = 520
      Height = 28
      BevelOuter = bvLowered
      Caption = 'Ready'
    end
  end
end
