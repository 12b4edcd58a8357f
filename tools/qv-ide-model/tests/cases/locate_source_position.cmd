locate
Unit 'Form1' raised. Source position: 12,5
