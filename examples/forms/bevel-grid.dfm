object GridForm: TGridForm
  Left = 200
  Top = 120
  Width = 408
  Height = 327
  Caption = 'A grid of bevels'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  object Grid: TAligningPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 300
    Align = alClient
    SizePanelsBevels = True
    AligningActive = True
    MinWidth = 200
    MinHeight = 150
    object Cell11: TBevel
      Left = 10
      Top = 10
      Width = 120
      Height = 85
    end
    object Cell12: TBevel
      Left = 140
      Top = 10
      Width = 120
      Height = 85
    end
    object Cell13: TBevel
      Left = 270
      Top = 10
      Width = 120
      Height = 85
    end
    object Cell21: TBevel
      Left = 10
      Top = 105
      Width = 120
      Height = 90
    end
    object Cell22: TBevel
      Left = 140
      Top = 105
      Width = 120
      Height = 90
      Shape = bsFrame
    end
    object Cell23: TBevel
      Left = 270
      Top = 105
      Width = 120
      Height = 90
    end
    object Cell31: TBevel
      Left = 10
      Top = 205
      Width = 120
      Height = 85
    end
    object Cell32: TBevel
      Left = 140
      Top = 205
      Width = 120
      Height = 85
    end
    object Cell33: TBevel
      Left = 270
      Top = 205
      Width = 120
      Height = 85
    end
  end
end
